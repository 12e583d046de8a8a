# Avatars: cache, picking, encoding and the avatar view.
orvex_add_gtest(auth_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/avatar_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
target_compile_definitions(auth_tests PRIVATE AVATAR_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/avatar")
orvex_add_qml_test(auth_avatar_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
