# Device catalog, product pictures, device cards and pins.
orvex_area_sources(device_setup
  SOURCES
    device_setup/catalog/device_product_presentation.h device_setup/catalog/device_product_presentation.cpp
    device_setup/catalog/product_image_source.h device_setup/catalog/product_image_source.cpp
    device_setup/catalog/device_product_catalog.h device_setup/catalog/device_product_catalog.cpp
    device_setup/catalog/pinned_devices_store.h device_setup/catalog/pinned_devices_store.cpp
  QML_FILES
    device_setup/catalog/ProductImage.qml
    device_setup/catalog/DeviceCardSurface.qml
    device_setup/catalog/DeviceOnlineStatus.qml
    device_setup/catalog/DeviceCardStatusPlaceholder.qml
    device_setup/catalog/SimBadge.qml
    device_setup/catalog/DeviceBadgeCircle.qml
    device_setup/catalog/DevicePinBadge.qml
    device_setup/catalog/DeviceRemoveBadge.qml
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
orvex_area_sources(device_setup RESOURCES ${DEVICE_PRODUCT_PICTURES})
