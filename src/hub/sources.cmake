# The device hub (the home screen after sign-in): the saved-device store, the
# reachability of saved robots, and the hub's screens.
orvex_add_area(hub USES common network host_channels ui device_tools/serial device_tools/ssh device_setup auth
  embedded/flash embedded embedded/experience)
orvex_area_sources(hub
  SOURCES
    hub/hub_clock.h hub/hub_clock.cpp
    hub/time_limited.h
    hub/saved_device_store.h hub/saved_device_store.cpp
    hub/saved_device_discovery.h hub/saved_device_discovery.cpp
    hub/my_devices_probe_cache.h
    hub/saved_device_reachability.h hub/saved_device_reachability.cpp
    hub/saved_robot_probe.h hub/saved_robot_probe.cpp
    hub/product_series_catalog.h hub/product_series_catalog.cpp
    hub/embedded_products_loader.h
    hub/hub_picture_warmer.h hub/hub_picture_warmer.cpp
    hub/device_hub_state.h hub/device_hub_state.cpp
  QML_FILES
    hub/views/JetsonExperienceScreen.qml
    hub/views/HubBuiltView.qml
    hub/views/MyDevicesScreen.qml
    hub/views/MyDeviceCard.qml
    hub/views/MyDevicesAddCard.qml
    hub/views/ProductSeriesGrid.qml
    hub/views/ProductSeriesCard.qml
    hub/views/HubFlyingDeviceCard.qml
    hub/views/ExperienceFlightCard.qml
)
# Series pictures (tools/make_series_pictures.py): :/OrvexDeck/assets/images/product_series/...
file(GLOB HUB_SERIES_PICTURES
  ${PROJECT_SOURCE_DIR}/assets/images/product_series/*.svg
  ${PROJECT_SOURCE_DIR}/assets/images/product_series/logos/*.svg)
foreach(picture IN LISTS HUB_SERIES_PICTURES)
  file(RELATIVE_PATH picture_alias ${PROJECT_SOURCE_DIR} ${picture})
  set_source_files_properties(${picture} PROPERTIES QT_RESOURCE_ALIAS ${picture_alias})
endforeach()
orvex_area_sources(hub RESOURCES ${HUB_SERIES_PICTURES})
include(${CMAKE_CURRENT_LIST_DIR}/setup_wizard/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/flight/sources.cmake)
