# Tests of this area.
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
