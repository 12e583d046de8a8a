# Tests of the SSH layer, against a private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(device_tools_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ssh_profile_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_ssh_connection_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_channel_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sftp_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_liveness_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_lost_link_cleanup_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_server_setup_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_command_shell_tests.cpp
)
target_link_libraries(device_tools_tests PRIVATE orvex_sshd_fixture)
