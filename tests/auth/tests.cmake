# Tests of the account area.

# The loopback account-service fake and its failing peers (untrusted TLS, silent
# socket, closed port); later screens link it too.
add_library(fake_account_service STATIC
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service.h
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service.cpp)
target_link_libraries(fake_account_service PUBLIC App)
target_include_directories(fake_account_service PUBLIC ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service)
target_compile_definitions(fake_account_service PRIVATE
  ACCOUNT_SERVICE_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service")

orvex_add_gtest(auth_client_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/auth_http_client_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)
target_link_libraries(auth_client_tests PRIVATE fake_account_service)
