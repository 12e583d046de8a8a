# The sign-in controller against the loopback account service.
orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/login_controller_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
target_link_libraries(auth_tests PRIVATE fake_account_service)
