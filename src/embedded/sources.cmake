# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
list(APPEND APP_SOURCES
  embedded/embedded_catalog.h embedded/embedded_catalog.cpp
)

# The boards catalog, its sources and the flash flow's controller.
list(APPEND APP_SOURCES
  embedded/embedded_catalog_format_exception.h embedded/embedded_catalog_format_exception.cpp
  embedded/embedded_firmware_unavailable_exception.h embedded/embedded_firmware_unavailable_exception.cpp
  embedded/embedded_assets.h embedded/embedded_assets.cpp
  embedded/embedded_catalog_source.h embedded/embedded_catalog_source.cpp
  embedded/directory_embedded_catalog_source.h embedded/directory_embedded_catalog_source.cpp
  embedded/embedded_http_fetch.h embedded/embedded_http_fetch.cpp
  embedded/embedded_firmware_blob_cache.h embedded/embedded_firmware_blob_cache.cpp
  embedded/embedded_catalog_version_merge.h embedded/embedded_catalog_version_merge.cpp
  embedded/oss_embedded_catalog_source.h embedded/oss_embedded_catalog_source.cpp
  embedded/local_source_embedded_catalog_source.h embedded/local_source_embedded_catalog_source.cpp
  embedded/default_embedded_catalog_source.h embedded/default_embedded_catalog_source.cpp
  embedded/embedded_provided_firmware.h embedded/embedded_provided_firmware.cpp
  embedded/embedded_flash_controller.h embedded/embedded_flash_controller.cpp
)

# The built-in catalog and its firmware images, under their asset keys
# (:/OrvexDeck/assets/embedded/...).
file(GLOB_RECURSE EMBEDDED_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/embedded/*)
foreach(asset IN LISTS EMBEDDED_ASSET_FILES)
  file(RELATIVE_PATH asset_key ${PROJECT_SOURCE_DIR} ${asset})
  set_source_files_properties(${asset} PROPERTIES QT_RESOURCE_ALIAS ${asset_key})
endforeach()
list(APPEND APP_RESOURCES ${EMBEDDED_ASSET_FILES})
