# The account window's controller and the account chip.
orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/account_window_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
target_link_libraries(auth_tests PRIVATE fake_account_service)
orvex_add_qml_test(auth_account_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
