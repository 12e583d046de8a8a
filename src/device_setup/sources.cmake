# The device link: host Wi-Fi (wifi/), device login and probes (login/), LAN discovery
# (discovery/), and the device catalog with its pictures, cards and pins (catalog/).
orvex_add_area(device_setup USES common host_channels device_tools/ssh)
foreach(feature wifi login discovery catalog)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
