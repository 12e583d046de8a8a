# The shared HTTP client, proxies, web addresses and the request with a time limit.
orvex_add_area(network USES common)
orvex_area_sources(network SOURCES
  network/orvex_app_version.h
  network/web_address.h network/web_address.cpp
  network/resource_course_home.h network/resource_course_home.cpp
  network/orvex_proxy.h network/orvex_proxy.cpp
  network/orvex_proxy_factory.h network/orvex_proxy_factory.cpp
  network/orvex_http_client.h network/orvex_http_client.cpp
  network/timed_http_request.h network/timed_http_request.cpp
)
