# Tests of the application root.
orvex_add_gtest(app_root_state_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/root_state_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h)
