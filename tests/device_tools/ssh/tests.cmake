# Tests of the SSH layer, against a private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(device_tools_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ssh_profile_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_ssh_connection_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_channel_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sftp_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_liveness_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_lost_link_cleanup_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sftp_upload_folders_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_server_setup_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_command_shell_tests.cpp
)
target_link_libraries(device_tools_tests PRIVATE orvex_sshd_fixture)

# Started and killed by the upload-folder tests, as an application that crashes mid-upload.
add_executable(sftp_killed_uploader ${CMAKE_CURRENT_LIST_DIR}/sftp_killed_uploader.cpp)
target_link_libraries(sftp_killed_uploader PRIVATE App)
target_include_directories(sftp_killed_uploader PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(sftp_killed_uploader PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
target_compile_definitions(device_tools_tests PRIVATE SFTP_KILLED_UPLOADER="$<TARGET_FILE:sftp_killed_uploader>")
add_dependencies(device_tools_tests sftp_killed_uploader)
