# Tests of the account area.

# The loopback account-service fake and its failing peers (untrusted TLS, silent
# socket, closed port); later screens link it too.
add_library(fake_account_service STATIC
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service.h
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service.cpp
  ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/fake_account_service_workshop.cpp)
target_link_libraries(fake_account_service PUBLIC App)
target_include_directories(fake_account_service PUBLIC ${PROJECT_SOURCE_DIR}/tests/fixtures/account_service)
target_compile_definitions(fake_account_service PRIVATE
  ACCOUNT_SERVICE_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service")

orvex_add_gtest(auth_client_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/auth_http_client_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)
target_link_libraries(auth_client_tests PRIVATE fake_account_service)

orvex_add_gtest(auth_store_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/auth_local_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keychain_integration_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)

# Started by the keychain integration test inside its private keyring session only.
add_executable(auth_keychain_session_tests
  ${CMAKE_CURRENT_LIST_DIR}/keychain_session_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/gtest_qt_main.cpp)
target_link_libraries(auth_keychain_session_tests PRIVATE App Qt6::Test GTest::gtest)
target_include_directories(auth_keychain_session_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
set_target_properties(auth_keychain_session_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
target_compile_definitions(auth_store_tests PRIVATE
  KEYCHAIN_SESSION_TESTS="$<TARGET_FILE:auth_keychain_session_tests>")
add_dependencies(auth_store_tests auth_keychain_session_tests)

orvex_add_gtest(auth_saved_devices_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_local_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)

orvex_add_gtest(auth_avatar_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/avatar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h)
target_compile_definitions(auth_avatar_tests PRIVATE AVATAR_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/avatar")
orvex_add_qml_test(auth_avatar_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)

orvex_add_gtest(auth_login_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/login_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)
target_link_libraries(auth_login_tests PRIVATE fake_account_service)

# Loads the real web-engine module against a loopback HTTPS site whose certificate
# only this test accepts.
orvex_add_gtest(auth_web_session_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/web_session_primer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)
target_compile_definitions(auth_web_session_tests PRIVATE
  ACCOUNT_SERVICE_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service")
add_dependencies(auth_web_session_tests orvex_web_session)

orvex_add_gtest(auth_account_window_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/account_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/await_task.h)
target_link_libraries(auth_account_window_tests PRIVATE fake_account_service)
