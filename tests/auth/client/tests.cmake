# The account client against the loopback account service.
orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/auth_http_client_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
target_link_libraries(auth_tests PRIVATE fake_account_service)
