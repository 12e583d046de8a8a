# The shared HTTP client, proxies, web addresses, the request with a time limit and the
# resumable archive download (libcurl).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
orvex_add_area(network USES common)
# libcurl is opened on the first download (curl_library.cpp), not linked: only its headers.
target_include_directories(orvex_network PRIVATE $<TARGET_PROPERTY:PkgConfig::LIBCURL,INTERFACE_INCLUDE_DIRECTORIES>)
orvex_area_sources(network SOURCES
  network/orvex_app_version.h
  network/web_address.h network/web_address.cpp
  network/resource_course_home.h network/resource_course_home.cpp
  network/orvex_proxy.h network/orvex_proxy.cpp
  network/orvex_proxy_factory.h network/orvex_proxy_factory.cpp
  network/orvex_http_client.h network/orvex_http_client.cpp
  network/timed_http_request.h network/timed_http_request.cpp
  network/network_failure_cause.h network/network_failure_cause.cpp
  network/archive_fetch.h network/archive_fetch.cpp
  network/curl_library.h network/curl_library.cpp
)
