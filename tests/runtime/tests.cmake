# Tests of the runtime bundle: manifest and sources, and the installer against loopback
# servers, the generated test runtime and hostile archives.
orvex_add_gtest(runtime_manifest_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/runtime_manifest_test.cpp
)
target_link_libraries(runtime_manifest_tests PRIVATE update_feed_server)

orvex_add_gtest(runtime_installer_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/runtime_installer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_extraction_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_archive_test_support.h
)
target_link_libraries(runtime_installer_tests PRIVATE update_feed_server)
target_compile_definitions(runtime_installer_tests PRIVATE
  ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/runtime_archives"
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
