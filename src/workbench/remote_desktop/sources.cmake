# The remote desktop's RFB client and its desktop view. DES for VNC authentication
# comes from nettle.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET GLOBAL nettle)
target_link_libraries(orvex_workbench PUBLIC PkgConfig::NETTLE)

set(REMOTE_DESKTOP_DIR workbench/remote_desktop)
# The client alone (no view), also built on its own with AddressSanitizer by its tests.
set(RFB_CLIENT_SOURCES
  ${REMOTE_DESKTOP_DIR}/rfb_exception.h ${REMOTE_DESKTOP_DIR}/rfb_exception.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_connection_exception.h ${REMOTE_DESKTOP_DIR}/rfb_connection_exception.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_connection_state.h
  ${REMOTE_DESKTOP_DIR}/socket_reader.h ${REMOTE_DESKTOP_DIR}/socket_reader.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_version.h ${REMOTE_DESKTOP_DIR}/rfb_version.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_keysyms.h ${REMOTE_DESKTOP_DIR}/rfb_keysyms.cpp
  ${REMOTE_DESKTOP_DIR}/vnc_auth_response.h ${REMOTE_DESKTOP_DIR}/vnc_auth_response.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_client_messages.h ${REMOTE_DESKTOP_DIR}/rfb_client_messages.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_framebuffer.h ${REMOTE_DESKTOP_DIR}/rfb_framebuffer.cpp
  ${REMOTE_DESKTOP_DIR}/rfb_input_sink.h
  ${REMOTE_DESKTOP_DIR}/rfb_client.h ${REMOTE_DESKTOP_DIR}/rfb_client.cpp
)
orvex_area_sources(workbench SOURCES ${RFB_CLIENT_SOURCES})
list(TRANSFORM RFB_CLIENT_SOURCES PREPEND ${ORVEX_SRC_DIR}/ OUTPUT_VARIABLE rfb_client_paths)
set_property(GLOBAL PROPERTY ORVEX_RFB_CLIENT_SOURCES ${rfb_client_paths})
orvex_area_sources(workbench
  SOURCES
  ${REMOTE_DESKTOP_DIR}/vnc_key_mapping.h ${REMOTE_DESKTOP_DIR}/vnc_key_mapping.cpp
  ${REMOTE_DESKTOP_DIR}/vnc_pointer_mapping.h ${REMOTE_DESKTOP_DIR}/vnc_pointer_mapping.cpp
  ${REMOTE_DESKTOP_DIR}/vnc_pointer_state.h ${REMOTE_DESKTOP_DIR}/vnc_pointer_state.cpp
  ${REMOTE_DESKTOP_DIR}/vnc_framebuffer_item.h ${REMOTE_DESKTOP_DIR}/vnc_framebuffer_item.cpp
  # Preparing the device, the tunnel to it and the session that ties them to the client.
  ${REMOTE_DESKTOP_DIR}/remote_desktop_progress.h
  ${REMOTE_DESKTOP_DIR}/remote_desktop_exception.h ${REMOTE_DESKTOP_DIR}/remote_desktop_exception.cpp
  ${REMOTE_DESKTOP_DIR}/vnc_password.h ${REMOTE_DESKTOP_DIR}/vnc_password.cpp
  ${REMOTE_DESKTOP_DIR}/remote_desktop_script.h ${REMOTE_DESKTOP_DIR}/remote_desktop_script.cpp
  ${REMOTE_DESKTOP_DIR}/remote_desktop_marker_parser.h ${REMOTE_DESKTOP_DIR}/remote_desktop_marker_parser.cpp
  ${REMOTE_DESKTOP_DIR}/package_proxy.h ${REMOTE_DESKTOP_DIR}/package_proxy.cpp
  ${REMOTE_DESKTOP_DIR}/package_proxy_channel.h ${REMOTE_DESKTOP_DIR}/package_proxy_channel.cpp
  ${REMOTE_DESKTOP_DIR}/remote_desktop_provisioner.h ${REMOTE_DESKTOP_DIR}/remote_desktop_provisioner.cpp
  ${REMOTE_DESKTOP_DIR}/vnc_ssh_tunnel.h ${REMOTE_DESKTOP_DIR}/vnc_ssh_tunnel.cpp
  ${REMOTE_DESKTOP_DIR}/remote_desktop_session_state.h
  ${REMOTE_DESKTOP_DIR}/remote_desktop_session.h ${REMOTE_DESKTOP_DIR}/remote_desktop_session.cpp
  QML_FILES
  ${REMOTE_DESKTOP_DIR}/RemoteDesktopBody.qml
  ${REMOTE_DESKTOP_DIR}/VncView.qml
  ${REMOTE_DESKTOP_DIR}/VncStatusBlock.qml
)
