# Free space measured by the runtime's Python: the generated test runtime, tmpfs and the
# root file system, hanging and failing probes.
lerobot_add_area_gtest(lerobot_storage_tests
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_storage_test.cpp
)
target_compile_definitions(lerobot_storage_tests PRIVATE
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
