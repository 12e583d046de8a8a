# The stored login (with the real keychain in a private keyring) and the devices kept
# on phones and tablets.
orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/auth_local_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keychain_integration_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)

# Started by the keychain integration test inside its private keyring session only.
add_executable(auth_keychain_session_tests
  ${CMAKE_CURRENT_LIST_DIR}/keychain_session_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/gtest_qt_main.cpp)
target_link_libraries(auth_keychain_session_tests PRIVATE App orvex_coro_test_support orvex_product_qml_messages
  Qt6::Test GTest::gtest)
target_include_directories(auth_keychain_session_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
set_target_properties(auth_keychain_session_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
target_compile_definitions(auth_tests PRIVATE
  KEYCHAIN_SESSION_TESTS="$<TARGET_FILE:auth_keychain_session_tests>")
add_dependencies(auth_tests auth_keychain_session_tests)

orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_local_store_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
