# Free space measured by the runtime's Python: the generated test runtime, tmpfs and the
# root file system, hanging and failing probes.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_storage_test.cpp
)
target_compile_definitions(lerobot_engine_tests PRIVATE
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
