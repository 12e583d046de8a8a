# The device workbench tools: the session scope and connection rule (session/), the SSH
# terminal (terminal/), the panel that switches between the remote tools
# (remote_connection/), the remote desktop (remote_desktop/) and the file transfer
# (file_transfer/). A feature folder is one
# word in the list.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
orvex_add_area(workbench
  USES common network host_channels ui device_tools/ssh device_setup
  LIBRARIES PkgConfig::VTERM)
foreach(feature session terminal remote_connection remote_desktop file_transfer)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
