# Tests of the runtime bundle: manifest and sources, and the installer against loopback
# servers, the generated test runtime and hostile archives. The area stands on common
# and network only, so its tests link those areas rather than App.
orvex_area_closure(runtime runtime_test_areas)

function(runtime_add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE orvex_gtest_main ${runtime_test_areas} update_feed_server
    Qt6::Test GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()

runtime_add_gtest(runtime_manifest_tests
  ${CMAKE_CURRENT_LIST_DIR}/runtime_manifest_test.cpp
)

runtime_add_gtest(runtime_installer_tests
  ${CMAKE_CURRENT_LIST_DIR}/runtime_installer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_extraction_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_archive_test_support.h
)
target_compile_definitions(runtime_installer_tests PRIVATE
  ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/runtime_archives"
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
