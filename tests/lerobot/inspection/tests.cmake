# The runtime inspection and training probe: hand-made runtimes with a recorded probe,
# and the generated test runtime zipped, installed and inspected with real probes.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_runtime_inspection_test.cpp
)
target_compile_definitions(lerobot_engine_tests PRIVATE
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime"
  ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/runtime_archives")
