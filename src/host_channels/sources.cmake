# The host program's method channels and the window facility the application falls
# back on when a channel has no handler.
orvex_add_area(host_channels USES common)
orvex_area_sources(host_channels SOURCES
  host_channels/method_channel.h host_channels/method_channel.cpp
  host_channels/orvex_window_facility.h
  host_channels/orvex_window_manager.h host_channels/orvex_window_manager.cpp
)
