# SSH, SFTP and forwards over libssh.
find_package(PkgConfig REQUIRED)
# Global: the tests' loopback SSH servers are built on the same library.
pkg_check_modules(LIBSSH REQUIRED IMPORTED_TARGET GLOBAL libssh)
orvex_add_area(device_tools/ssh USES common LIBRARIES PkgConfig::LIBSSH)
set(SSH_DIR device_tools/ssh)
orvex_area_sources(device_tools/ssh SOURCES
  ${SSH_DIR}/client_sftp_connection.cpp ${SSH_DIR}/client_sftp_connection.h
  ${SSH_DIR}/client_ssh_connection.cpp ${SSH_DIR}/client_ssh_connection.h
  ${SSH_DIR}/client_ssh_connector.cpp ${SSH_DIR}/client_ssh_connector.h
  ${SSH_DIR}/client_ssh_forward_channel.cpp ${SSH_DIR}/client_ssh_forward_channel.h
  ${SSH_DIR}/client_ssh_process_session.cpp ${SSH_DIR}/client_ssh_process_session.h
  ${SSH_DIR}/client_ssh_remote_forward.cpp ${SSH_DIR}/client_ssh_remote_forward.h
  ${SSH_DIR}/sftp_session_resource.cpp ${SSH_DIR}/sftp_session_resource.h
  ${SSH_DIR}/sftp_upload_folders.cpp ${SSH_DIR}/sftp_upload_folders.h
  ${SSH_DIR}/sftp_upload_leftovers.cpp ${SSH_DIR}/sftp_upload_leftovers.h
  ${SSH_DIR}/sftp_upload_names.cpp ${SSH_DIR}/sftp_upload_names.h
  ${SSH_DIR}/sftp_write_pipeline.cpp ${SSH_DIR}/sftp_write_pipeline.h
  ${SSH_DIR}/ssh_command_shell.cpp ${SSH_DIR}/ssh_command_shell.h
  ${SSH_DIR}/ssh_command_watchdog.cpp ${SSH_DIR}/ssh_command_watchdog.h
  ${SSH_DIR}/ssh_channel_resource.cpp ${SSH_DIR}/ssh_channel_resource.h
  ${SSH_DIR}/ssh_connection.h
  ${SSH_DIR}/ssh_connection_profile.cpp ${SSH_DIR}/ssh_connection_profile.h
  ${SSH_DIR}/ssh_exceptions.cpp ${SSH_DIR}/ssh_exceptions.h
  ${SSH_DIR}/ssh_known_hosts.cpp ${SSH_DIR}/ssh_known_hosts.h
  ${SSH_DIR}/ssh_liveness.cpp ${SSH_DIR}/ssh_liveness.h
  ${SSH_DIR}/ssh_messages.cpp ${SSH_DIR}/ssh_messages.h
  ${SSH_DIR}/ssh_pending_output.h
  ${SSH_DIR}/ssh_worker.cpp ${SSH_DIR}/ssh_worker.h
)
