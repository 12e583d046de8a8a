# Tests of the boards experience: the picker's rules, the status card's and the flash
# wizard's texts, the workbench's shared state, and the views driven end to end.
set(BOARDS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/fixture.cmake)

orvex_add_gtest(embedded_tests SOURCES
  ${BOARDS_TEST_DIR}/embedded_boards_test_catalog.h
  ${BOARDS_TEST_DIR}/embedded_boards_rules_test.cpp
  ${BOARDS_TEST_DIR}/embedded_flash_wizard_texts_test.cpp
  ${BOARDS_TEST_DIR}/embedded_product_selection_model_test.cpp
  ${BOARDS_TEST_DIR}/embedded_workbench_session_test.cpp)
target_link_libraries(embedded_tests PRIVATE orvex_fake_serial)

# Picker to completed flash through the views, the workbench's engines and simulated
# boards (offscreen).
orvex_add_gtest(embedded_tests SOURCES
  ${BOARDS_TEST_DIR}/boards_view_driver.h
  ${BOARDS_TEST_DIR}/embedded_boards_end_to_end_test.cpp
  # Its Arduino is Optiboot in simavr, on the wall clock (embedded/flash/tests.cmake).
  SERIAL_SUITES EmbeddedBoardsEndToEnd)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/embedded_catalog/fixture.cmake)
target_link_libraries(embedded_tests PRIVATE orvex_esp_rom_simulator orvex_simavr_arduino orvex_flash_test_support
  orvex_test_embedded_catalog)

# The picker, the overview, the wizard's steps, the status card and the code agent
# section's notices in a real window under its own Xvfb server, light and dark; the
# pictures go to build/screenshots.
add_executable(embedded_boards_screenshot_tests
  ${BOARDS_TEST_DIR}/boards_view_driver.h
  ${BOARDS_TEST_DIR}/embedded_boards_screenshot_test.cpp
  ${BOARDS_TEST_DIR}/agent/embedded_agent_notice_screenshot_test.cpp)
target_link_libraries(embedded_boards_screenshot_tests PRIVATE orvex_gtest_main orvex_fake_serial App Qt6::Test GTest::gtest
  orvex_test_embedded_catalog)
target_include_directories(embedded_boards_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(embedded_boards_screenshot_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(embedded_boards_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
orvex_add_window_program_suites(embedded_boards_screenshot_tests PREFIX embedded_boards_)

# The code agent section: its session store and its controller over a loopback build
# service.
orvex_add_gtest(embedded_tests SOURCES
  ${BOARDS_TEST_DIR}/agent/embedded_agent_session_store_test.cpp
  ${BOARDS_TEST_DIR}/agent/embedded_agent_panel_test.cpp)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
target_link_libraries(embedded_tests PRIVATE orvex_loopback_http_server)

# The board agent's flash from its firmware card through the workbench's flash
# controller into the simulated ESP32, over the stand-in build and model services.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
orvex_add_gtest(embedded_tests SOURCES
  ${BOARDS_TEST_DIR}/agent/board_agent_flash_end_to_end_test.cpp
  LIBRARIES orvex_fake_model_server)

include(${CMAKE_CURRENT_LIST_DIR}/workshop/tests.cmake)
