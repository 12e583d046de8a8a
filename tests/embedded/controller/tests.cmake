# The flash controller over the fake serial service.
orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/embedded_flash_controller_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/embedded_flash_controller_ports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/embedded_flash_controller_choice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/embedded_flash_controller_run_test.cpp)
target_link_libraries(embedded_tests PRIVATE orvex_fake_serial)

# Catalog choices flashed through the controller and real engines into the ROM-loader
# simulator, simavr and the STM32 bootloader simulator.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/stm32_bootloader/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/embedded_catalog/fixture.cmake)
orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/embedded_flash_end_to_end_test.cpp
  # Its Arduino is Optiboot in simavr, on the wall clock (embedded/flash/tests.cmake).
  SERIAL_SUITES EmbeddedFlashEndToEnd)
target_link_libraries(embedded_tests PRIVATE orvex_esp_rom_simulator orvex_simavr_arduino orvex_stm32_simulator
  orvex_flash_test_support orvex_test_embedded_catalog)
