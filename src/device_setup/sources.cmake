# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
# Host Wi-Fi scan and join.
list(APPEND APP_SOURCES
  device_setup/wifi_network.h device_setup/wifi_network.cpp
  device_setup/wifi_network_order.h device_setup/wifi_network_order.cpp
  device_setup/wifi_scan_parsers.h device_setup/wifi_scan_parsers.cpp
  device_setup/wifi_windows_profile.h device_setup/wifi_windows_profile.cpp
  device_setup/wifi_command_runner.h device_setup/wifi_command_runner.cpp
  device_setup/wifi_scanner.h device_setup/wifi_scanner.cpp
  device_setup/wifi_connector.h device_setup/wifi_connector.cpp
)

# Device login and sessions.
list(APPEND APP_SOURCES
  device_setup/device_identity.cpp device_setup/device_identity.h
  device_setup/device_ssh_credentials.cpp device_setup/device_ssh_credentials.h
  device_setup/device_ssh_session.cpp device_setup/device_ssh_session.h
  device_setup/discovered_device.h
  device_setup/local_host_resolver.cpp device_setup/local_host_resolver.h
  device_setup/simulator_probe.cpp device_setup/simulator_probe.h
  device_setup/saved_device_probe.cpp device_setup/saved_device_probe.h
)
# The built-in device logins live in this settings resource, not in code:
# :/OrvexDeck/device_setup/device_ssh_logins.json
set(DEVICE_SSH_LOGINS ${CMAKE_CURRENT_LIST_DIR}/device_ssh_logins.json)
set_source_files_properties(${DEVICE_SSH_LOGINS} PROPERTIES QT_RESOURCE_ALIAS device_setup/device_ssh_logins.json)
list(APPEND APP_RESOURCES ${DEVICE_SSH_LOGINS})
