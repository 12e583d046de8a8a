# Tests of the account area, one folder per feature as in src/auth.

# The loopback account-service fake and its failing peers (untrusted TLS, silent
# socket, closed port); later screens link it too.
add_library(fake_account_service STATIC
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service.h
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service.cpp)
target_link_libraries(fake_account_service PUBLIC App)
target_include_directories(fake_account_service PUBLIC ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service)
target_compile_definitions(fake_account_service PRIVATE
  ACCOUNT_SERVICE_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service")

foreach(feature client store login account avatar web_session)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
