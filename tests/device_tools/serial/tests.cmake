# Tests of this area.
set(SERIAL_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/serial_pty/fixture.cmake)
orvex_add_gtest(device_tools_tests SOURCES
  ${SERIAL_TEST_DIR}/serial_task_support.h
  ${SERIAL_TEST_DIR}/serial_service_pty_test.cpp
  ${SERIAL_TEST_DIR}/serial_values_test.cpp
  ${SERIAL_TEST_DIR}/fake_serial_service_test.cpp
)
target_link_libraries(device_tools_tests PRIVATE orvex_serial_pty orvex_fake_serial)
