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

# Intel HEX decoding, checked against GNU objcopy on generated and packaged files.
set(FLASH_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
orvex_add_gtest(intel_hex_tests SOURCES
  ${FLASH_TEST_DIR}/intel_hex_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/intel_hex_writer.h
  ${PROJECT_SOURCE_DIR}/tests/support/objcopy_reference.h ${PROJECT_SOURCE_DIR}/tests/support/objcopy_reference.cpp
)
orvex_add_gtest(firmware_image_merge_tests SOURCES
  ${FLASH_TEST_DIR}/firmware_image_merge_test.cpp
)
