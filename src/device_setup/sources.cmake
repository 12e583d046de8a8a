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

# LAN discovery.
list(APPEND APP_SOURCES
  device_setup/device_discovery_reply.h device_setup/device_discovery_reply.cpp
  device_setup/discovered_device_merge.h device_setup/discovered_device_merge.cpp
  device_setup/ipv4_interfaces.h device_setup/ipv4_interfaces.cpp
  device_setup/device_discovery_settings.h device_setup/device_discovery_settings.cpp
  device_setup/device_discovery_targets.h device_setup/device_discovery_targets.cpp
  device_setup/discovered_device_stream.h device_setup/discovered_device_stream.cpp
  device_setup/device_discovery_scan.h device_setup/device_discovery_scan.cpp
  device_setup/device_discoverer.h
  device_setup/system_udp_device_discoverer.h device_setup/system_udp_device_discoverer.cpp
)

# Device catalog, product pictures, cards and pins.
list(APPEND APP_SOURCES
  device_setup/device_product_presentation.h device_setup/device_product_presentation.cpp
  device_setup/product_image_source.h device_setup/product_image_source.cpp
  device_setup/device_product_catalog.h device_setup/device_product_catalog.cpp
  device_setup/pinned_devices_store.h device_setup/pinned_devices_store.cpp
)
# Product pictures: :/OrvexDeck/assets/images/... (the asset paths the catalog names).
file(GLOB DEVICE_PRODUCT_PICTURES
  ${PROJECT_SOURCE_DIR}/assets/images/device_setup/products/*.png)
list(APPEND DEVICE_PRODUCT_PICTURES
  ${PROJECT_SOURCE_DIR}/assets/images/device_setup/jetson_robot.png
  ${PROJECT_SOURCE_DIR}/assets/images/product_series/jetson.webp)
foreach(picture IN LISTS DEVICE_PRODUCT_PICTURES)
  file(RELATIVE_PATH picture_alias ${PROJECT_SOURCE_DIR} ${picture})
  set_source_files_properties(${picture} PROPERTIES QT_RESOURCE_ALIAS ${picture_alias})
endforeach()
list(APPEND APP_RESOURCES ${DEVICE_PRODUCT_PICTURES})
list(APPEND APP_QML_FILES
  device_setup/ProductImage.qml
  device_setup/DeviceCardSurface.qml
  device_setup/DeviceOnlineStatus.qml
  device_setup/DeviceCardStatusPlaceholder.qml
  device_setup/SimBadge.qml
  device_setup/DeviceBadgeCircle.qml
  device_setup/DevicePinBadge.qml
  device_setup/DeviceRemoveBadge.qml
)
