# The account service's client and its records.
orvex_area_sources(auth SOURCES
  auth/client/app_user.h auth/client/app_user.cpp
  auth/client/auth_api.h
  auth/client/auth_client_exception.h auth/client/auth_client_exception.cpp
  auth/client/iso_date_time.h auth/client/iso_date_time.cpp
  auth/client/auth_records.h auth/client/auth_records.cpp
  auth/client/auth_http_exchange.h auth/client/auth_http_exchange.cpp
  auth/client/auth_http_client.h auth/client/auth_http_client.cpp
)
