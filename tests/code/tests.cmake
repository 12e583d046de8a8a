# Tests of the code workspace: one executable over the feature folders, against a fake
# SFTP over a local folder, local commands, and the private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
set(CODE_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(CODE_TEST_SOURCES
  ${CODE_TESTS}/support/fake_sftp_connection.h ${CODE_TESTS}/support/fake_sftp_connection.cpp
  ${CODE_TESTS}/support/code_workspace_rig.h
  ${CODE_TESTS}/files/code_file_kind_tests.cpp
  ${CODE_TESTS}/preferences/code_workspace_store_tests.cpp
  ${CODE_TESTS}/session/code_workspace_session_tests.cpp
  ${CODE_TESTS}/session/code_atomic_upload_tests.cpp
  ${CODE_TESTS}/file_operations/code_file_operations_tests.cpp
  ${CODE_TESTS}/search/code_search_tests.cpp
  ${CODE_TESTS}/import/code_workspace_importer_tests.cpp
  ${CODE_TESTS}/device/code_workspace_sshd_tests.cpp
)
orvex_add_gtest(code_tests SOURCES ${CODE_TEST_SOURCES})
target_link_libraries(code_tests PRIVATE orvex_sshd_fixture)
