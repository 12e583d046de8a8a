list(APPEND APP_SOURCES
  network/orvex_app_version.h
  network/web_address.h
  network/orvex_proxy.h network/orvex_proxy.cpp
  network/orvex_proxy_factory.h network/orvex_proxy_factory.cpp
  network/orvex_http_client.h network/orvex_http_client.cpp
  network/http1_response.h network/http1_response.cpp
)
