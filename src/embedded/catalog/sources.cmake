# The boards catalog, its built-in, directory, online and local-package sources, and the
# downloaded firmware cache.
orvex_area_sources(embedded SOURCES
  embedded/catalog/embedded_catalog.h embedded/catalog/embedded_catalog.cpp
  embedded/catalog/embedded_catalog_format_exception.h embedded/catalog/embedded_catalog_format_exception.cpp
  embedded/catalog/embedded_firmware_unavailable_exception.h embedded/catalog/embedded_firmware_unavailable_exception.cpp
  embedded/catalog/embedded_assets.h embedded/catalog/embedded_assets.cpp
  embedded/catalog/embedded_catalog_source.h embedded/catalog/embedded_catalog_source.cpp
  embedded/catalog/directory_embedded_catalog_source.h embedded/catalog/directory_embedded_catalog_source.cpp
  embedded/catalog/embedded_firmware_blob_cache.h embedded/catalog/embedded_firmware_blob_cache.cpp
  embedded/catalog/embedded_catalog_version_merge.h embedded/catalog/embedded_catalog_version_merge.cpp
  embedded/catalog/oss_embedded_catalog_source.h embedded/catalog/oss_embedded_catalog_source.cpp
  embedded/catalog/local_source_embedded_catalog_source.h embedded/catalog/local_source_embedded_catalog_source.cpp
  embedded/catalog/default_embedded_catalog_source.h embedded/catalog/default_embedded_catalog_source.cpp
)
# The built-in catalog and its firmware images, under their asset keys
# (:/OrvexDeck/assets/embedded/...).
file(GLOB_RECURSE EMBEDDED_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/embedded/*)
foreach(asset IN LISTS EMBEDDED_ASSET_FILES)
  file(RELATIVE_PATH asset_key ${PROJECT_SOURCE_DIR} ${asset})
  set_source_files_properties(${asset} PROPERTIES QT_RESOURCE_ALIAS ${asset_key})
endforeach()
orvex_area_sources(embedded RESOURCES ${EMBEDDED_ASSET_FILES})
# Its firmware images are built from firmware/ and join them under the same keys.
foreach(image IN LISTS ORVEX_FIRMWARE_IMAGES)
  file(RELATIVE_PATH asset_key ${ORVEX_FIRMWARE_ROOT} ${image})
  set_source_files_properties(${image} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${asset_key})
endforeach()
orvex_area_sources(embedded RESOURCES ${ORVEX_FIRMWARE_IMAGES})
add_dependencies(orvex_embedded orvex_firmware)
