# The host program's method channels and the window facility the application falls
# back on when a channel has no handler.
# The X11 input shape of the revealed window (window_input_region.h).
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB_SHAPE REQUIRED IMPORTED_TARGET xcb xcb-shape)
orvex_add_area(host_channels USES common LIBRARIES PkgConfig::XCB_SHAPE)
orvex_area_sources(host_channels SOURCES
  host_channels/method_channel.h host_channels/method_channel.cpp
  host_channels/orvex_window_facility.h
  host_channels/orvex_window_manager.h host_channels/orvex_window_manager.cpp
  host_channels/window_input_region.h host_channels/platform/linux/window_input_region_linux.cpp
)
