# The board agent's local tools: the project copy's path guard, the file tools, the
# toolchain, the firmware records, the executor and its cloud form. These programs link
# only the areas they test (not App), so they build without the areas above the agent.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/board_toolchain/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)

orvex_add_gtest(agent_engine_tests AREA agent
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_workspace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_file_tools_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_tool_catalogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_toolchain_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_firmware_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_tools_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_cloud_embedded_tools_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/embedded_workspace_export_test.cpp
  LIBRARIES orvex_fake_board_toolchain orvex_loopback_http_server)

# A build flashed end to end through the flash controller into the ROM-loader simulator.
# The simulator, the fake serial service and the virtual clock are compiled in here, since
# their own libraries link App.
orvex_area_closure(embedded embedded_areas)
orvex_add_gtest(agent_engine_tests AREA agent
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/agent_board_build_flash_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/esp_rom_simulator.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/fake_serial_device_service.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/virtual_flash_clock.cpp
  LIBRARIES orvex_fake_board_toolchain ${embedded_areas})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/embedded_catalog/fixture.cmake)
target_link_libraries(agent_engine_tests PRIVATE orvex_test_embedded_catalog)
target_include_directories(agent_engine_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader)
set_target_properties(agent_engine_tests PROPERTIES AUTOMOC ON)
