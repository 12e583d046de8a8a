# Loads the real web-engine module against a loopback HTTPS site whose certificate
# only this test accepts.
orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/web_session_primer_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
target_compile_definitions(auth_tests PRIVATE
  ACCOUNT_SERVICE_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service")
add_dependencies(auth_tests orvex_web_session)
