# The agent panel's timeline: segments and titles, Markdown blocks, tool and work-process
# cards, provider pictures against the loopback HTTP server, the strands' follower; the
# panel's state over a scripted conversation.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(agent_panel_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_timeline_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_markdown_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_tool_cards_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_work_process_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_image_fetch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_strands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_timeline_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_composer_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_composer_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_settings_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_voice_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spoken_wav_source.h
  ${CMAKE_CURRENT_LIST_DIR}/agent_dictation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_user_avatar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_panel_session.h
  ${CMAKE_CURRENT_LIST_DIR}/agent_panel_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_panel_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_text_selection_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_rail_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_conversation_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_surface_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/agent_board_surface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_firmware_card_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_flash_choreography_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_workspace_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_workspace_card_test.cpp
  LIBRARIES orvex_loopback_http_server orvex_fake_model_server orvex_sshd_fixture)
orvex_add_qml_test(agent_timeline_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
orvex_add_qml_test(agent_panel_qml_tests ${CMAKE_CURRENT_LIST_DIR}/panel_qml)
orvex_add_qml_test(agent_rail_qml_tests ${CMAKE_CURRENT_LIST_DIR}/rail_qml)
orvex_add_qml_test(agent_board_qml_tests ${CMAKE_CURRENT_LIST_DIR}/board_qml)

# The timeline's, the composer's and the panel's views in a real window under their own
# Xvfb server, light and dark; the pictures go to build/screenshots.
add_executable(agent_timeline_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/agent_timeline_screenshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_composer_screenshot_test.cpp ${CMAKE_CURRENT_LIST_DIR}/agent_panel_screenshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_board_screenshot_test.cpp)
target_link_libraries(agent_timeline_screenshot_tests PRIVATE orvex_gtest_main App orvex_loopback_http_server
  orvex_fake_model_server
  Qt6::Test GTest::gtest)
target_include_directories(agent_timeline_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(agent_timeline_screenshot_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(agent_timeline_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
orvex_add_window_program_suites(agent_timeline_screenshot_tests PREFIX agent_panel_)

# The composer's small views: chips, the reasoning track's keys and its effect.
orvex_add_qml_test(agent_composer_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml_composer)
