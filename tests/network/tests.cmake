# Tests of the network area.
orvex_add_gtest(network_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/orvex_proxy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_client_proxy_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_failure_cause_test.cpp
)
