# Tests of this area.
set(FLASH_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

# What every flash engine's tests share: the virtual clock and the stream recorder.
add_library(orvex_flash_test_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/virtual_flash_clock.h
  ${PROJECT_SOURCE_DIR}/tests/support/virtual_flash_clock.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/flash_run_recorder.h)
target_link_libraries(orvex_flash_test_support PUBLIC App orvex_fake_serial)
target_include_directories(orvex_flash_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)

orvex_add_gtest(flash_contract_tests SOURCES
  ${FLASH_TEST_DIR}/flash_contract_test.cpp
  ${FLASH_TEST_DIR}/flash_run_test.cpp
  ${FLASH_TEST_DIR}/slip_and_esp_packets_test.cpp
)
target_link_libraries(flash_contract_tests PRIVATE orvex_flash_test_support)

include(${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/fixture.cmake)
orvex_add_gtest(esp_flash_engine_tests SOURCES
  ${FLASH_TEST_DIR}/esp_flash_test_rig.h
  ${FLASH_TEST_DIR}/esp_flash_engine_test.cpp
  ${FLASH_TEST_DIR}/esp_flash_fault_test.cpp
)
target_link_libraries(esp_flash_engine_tests PRIVATE orvex_flash_test_support orvex_esp_rom_simulator)

orvex_add_gtest(esp_rom_simulator_crosscheck_tests SOURCES
  ${FLASH_TEST_DIR}/esp_rom_simulator_crosscheck_test.cpp
)
target_link_libraries(esp_rom_simulator_crosscheck_tests PRIVATE orvex_esp_rom_simulator)
target_compile_definitions(esp_rom_simulator_crosscheck_tests PRIVATE
  ESPTOOL_JS_FOLDER="${CMAKE_BINARY_DIR}/esptool-js"
  ESPTOOL_JS_BRIDGE="${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/esptool_js_bridge.mjs")
