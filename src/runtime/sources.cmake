# The runtime bundle: the manifest and its local and remote sources, and the installer
# (resumable download, SHA-256, safe ZIP extraction with libarchive, atomic promotion).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
orvex_add_area(runtime USES common network LIBRARIES PkgConfig::LIBARCHIVE)
orvex_area_sources(runtime SOURCES
  runtime/runtime_manifest.h runtime/runtime_manifest.cpp
  runtime/runtime_manifest_exception.h runtime/runtime_manifest_exception.cpp
  runtime/runtime_version.h runtime/runtime_version.cpp
  runtime/runtime_platform.h runtime/runtime_platform.cpp
  runtime/runtime_messages.h runtime/runtime_messages.cpp
  runtime/runtime_bundle_exception.h runtime/runtime_bundle_exception.cpp
  runtime/runtime_download_exception.h runtime/runtime_download_exception.cpp
  runtime/runtime_bundle_source.h runtime/runtime_bundle_source.cpp
  runtime/runtime_install_progress.h
  runtime/runtime_install_events.h runtime/runtime_install_events.cpp
  runtime/runtime_install_exception.h runtime/runtime_install_exception.cpp
  runtime/runtime_archive_extractor.h runtime/runtime_archive_extractor.cpp
  runtime/runtime_promotion.h runtime/runtime_promotion.cpp
  runtime/runtime_disk_space_probe.h runtime/runtime_disk_space_probe.cpp
  runtime/runtime_installer.h runtime/runtime_installer.cpp
  runtime/runtime_download_service.h runtime/runtime_download_service.cpp
)

# The host of the remote runtime manifest ("host" or "host:port"); the environment
# variable of the same name overrides it. The default is a reserved placeholder that
# names no server: such a build finds its runtime only in a package folder
# (ORVEXDECK_RUNTIME_BUNDLE) or an installed runtime (ORVEXDECK_LEROBOT_RUNTIME).
set(ORVEXDECK_RUNTIME_MANIFEST_HOST "downloads.orvexdeck.example" CACHE STRING
  "Host of the remote LeRobot runtime manifest (/orvexdeck/runtimes/manifest.json)")
set_property(SOURCE ${ORVEX_SRC_DIR}/runtime/runtime_download_service.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "ORVEXDECK_RUNTIME_MANIFEST_HOST=\"${ORVEXDECK_RUNTIME_MANIFEST_HOST}\"")
