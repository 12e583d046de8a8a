# LAN discovery.
orvex_area_sources(device_setup SOURCES
  device_setup/discovery/discovered_device.h
  device_setup/discovery/device_discovery_reply.h device_setup/discovery/device_discovery_reply.cpp
  device_setup/discovery/discovered_device_merge.h device_setup/discovery/discovered_device_merge.cpp
  device_setup/discovery/ipv4_interfaces.h device_setup/discovery/ipv4_interfaces.cpp
  device_setup/discovery/device_discovery_settings.h device_setup/discovery/device_discovery_settings.cpp
  device_setup/discovery/device_discovery_targets.h device_setup/discovery/device_discovery_targets.cpp
  device_setup/discovery/discovered_device_stream.h device_setup/discovery/discovered_device_stream.cpp
  device_setup/discovery/device_discovery_scan.h device_setup/discovery/device_discovery_scan.cpp
  device_setup/discovery/device_discoverer.h
  device_setup/discovery/system_udp_device_discoverer.h device_setup/discovery/system_udp_device_discoverer.cpp
)
