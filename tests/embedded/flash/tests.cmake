# Tests of this area.
set(FLASH_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})

# What every flash engine's tests share: the virtual clock and the stream recorder.
add_library(orvex_flash_test_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/virtual_flash_clock.h
  ${PROJECT_SOURCE_DIR}/tests/support/virtual_flash_clock.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/flash_run_recorder.h)
target_link_libraries(orvex_flash_test_support PUBLIC App orvex_fake_serial)
target_include_directories(orvex_flash_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)

orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/flash_contract_test.cpp
  ${FLASH_TEST_DIR}/flash_run_test.cpp
  ${FLASH_TEST_DIR}/slip_and_esp_packets_test.cpp)
target_link_libraries(embedded_flash_tests PRIVATE orvex_flash_test_support)

# Intel HEX decoding, checked against GNU objcopy on generated and packaged files.
orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/intel_hex_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/intel_hex_writer.h
  ${PROJECT_SOURCE_DIR}/tests/support/objcopy_reference.h ${PROJECT_SOURCE_DIR}/tests/support/objcopy_reference.cpp)
orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/firmware_image_merge_test.cpp)
# micro:bit against a folder played as the board's USB drive.
add_library(orvex_microbit_drive_simulator STATIC
  ${PROJECT_SOURCE_DIR}/tests/fixtures/microbit_drive/microbit_drive_simulator.h
  ${PROJECT_SOURCE_DIR}/tests/fixtures/microbit_drive/microbit_drive_simulator.cpp)
target_link_libraries(orvex_microbit_drive_simulator PUBLIC Qt6::Core)
target_include_directories(orvex_microbit_drive_simulator PUBLIC ${PROJECT_SOURCE_DIR}/tests/fixtures)
orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/microbit_volume_locator_test.cpp
  ${FLASH_TEST_DIR}/microbit_flash_engine_test.cpp)
target_link_libraries(embedded_flash_tests PRIVATE orvex_microbit_drive_simulator orvex_flash_test_support)
# K210 against its ISP simulator behind the fake serial service.
add_library(orvex_k210_isp_simulator STATIC
  ${PROJECT_SOURCE_DIR}/tests/fixtures/k210_isp/k210_isp_simulator.h
  ${PROJECT_SOURCE_DIR}/tests/fixtures/k210_isp/k210_isp_simulator.cpp)
target_link_libraries(orvex_k210_isp_simulator PUBLIC App orvex_fake_serial)
target_include_directories(orvex_k210_isp_simulator PUBLIC ${PROJECT_SOURCE_DIR}/tests/fixtures)
orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/k210_flash_engine_test.cpp)
target_link_libraries(embedded_flash_tests PRIVATE orvex_k210_isp_simulator orvex_flash_test_support)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/stm32_bootloader/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/fixture.cmake)

# The simulators checked with independent real clients over pseudo-terminals.
add_executable(stm32_simulator_pty ${PROJECT_SOURCE_DIR}/tests/fixtures/stm32_bootloader/stm32_simulator_pty_main.cpp)
target_link_libraries(stm32_simulator_pty PRIVATE orvex_stm32_simulator util)
add_test(NAME Stm32SimulatorWithStm32flash
  COMMAND ${ORVEX_ISOLATED_RUN} ${PROJECT_SOURCE_DIR}/tests/fixtures/stm32_bootloader/check_with_stm32flash.sh $<TARGET_FILE:stm32_simulator_pty>)
# The simulated chips keep to the wall clock only while they get the processor, so the
# cross-checks run alone rather than beside a machine full of other tests.
set_tests_properties(Stm32SimulatorWithStm32flash PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

add_executable(simavr_arduino_pty ${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/simavr_pty_main.cpp)
target_link_libraries(simavr_arduino_pty PRIVATE orvex_simavr_arduino util)
add_test(NAME SimavrArduinoWithAvrdude
  COMMAND ${ORVEX_ISOLATED_RUN} ${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/check_with_avrdude.sh $<TARGET_FILE:simavr_arduino_pty>)
set_tests_properties(SimavrArduinoWithAvrdude PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

orvex_add_gtest(embedded_flash_tests SOURCES ${FLASH_TEST_DIR}/bootloader_command_test.cpp)
orvex_add_gtest(embedded_flash_tests SOURCES ${FLASH_TEST_DIR}/stm32_flash_engine_test.cpp)
target_link_libraries(embedded_flash_tests PRIVATE orvex_stm32_simulator orvex_flash_test_support)
# The engines against Optiboot in simavr, which keeps to the wall clock only while it gets
# a processor: beside other tests its replies reach the engine after the engine's own
# time-outs, and a late sync reply is then read as the next command's.
orvex_add_gtest(embedded_flash_tests SOURCES ${FLASH_TEST_DIR}/avr_flash_engine_test.cpp
  SERIAL_SUITES AvrFlashEngineTest)
target_link_libraries(embedded_flash_tests PRIVATE orvex_simavr_arduino orvex_flash_test_support)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/fixture.cmake)
orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/esp_flash_test_rig.h
  ${FLASH_TEST_DIR}/esp_flash_engine_test.cpp
  ${FLASH_TEST_DIR}/esp_flash_fault_test.cpp)
target_link_libraries(embedded_flash_tests PRIVATE orvex_flash_test_support orvex_esp_rom_simulator)

orvex_add_gtest(embedded_flash_tests SOURCES
  ${FLASH_TEST_DIR}/esp_rom_simulator_crosscheck_test.cpp)
target_link_libraries(embedded_flash_tests PRIVATE orvex_esp_rom_simulator)
target_compile_definitions(embedded_flash_tests PRIVATE
  ESPTOOL_JS_FOLDER="${CMAKE_BINARY_DIR}/esptool-js"
  ESPTOOL_JS_BRIDGE="${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/esptool_js_bridge.mjs")

# Every serial engine over the production serial service, bound to a pty whose far end
# is the chip's simulator.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/serial_pty/fixture.cmake)
orvex_add_gtest(embedded_flash_tests SOURCES ${FLASH_TEST_DIR}/flash_over_serial_pty_test.cpp
  SERIAL_SUITES FlashOverSerialPty)
target_link_libraries(embedded_flash_tests PRIVATE orvex_serial_pty orvex_flash_test_support orvex_esp_rom_simulator
  orvex_stm32_simulator orvex_simavr_arduino orvex_k210_isp_simulator)
