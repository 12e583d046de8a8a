# Tests of the runtime bundle: manifest and sources, and the installer against loopback
# servers, the generated test runtime and hostile archives. The area stands on common
# and network only, so its tests link those areas rather than App.

orvex_add_gtest(runtime_tests AREA runtime LIBRARIES update_feed_server SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/runtime_manifest_test.cpp
)

orvex_add_gtest(runtime_tests AREA runtime LIBRARIES update_feed_server SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/runtime_installer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_extraction_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_archive_test_support.h
)
target_compile_definitions(runtime_tests PRIVATE
  ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/runtime_archives"
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
