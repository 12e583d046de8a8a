# Tests of the code workspace: one executable over the feature folders, against a fake
# SFTP over a local folder, local commands, and the private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
set(CODE_TESTS ${CMAKE_CURRENT_LIST_DIR})
set(CODE_TEST_SOURCES
  ${CODE_TESTS}/support/fake_sftp_connection.h ${CODE_TESTS}/support/fake_sftp_connection.cpp
  ${CODE_TESTS}/support/code_workspace_rig.h
  ${CODE_TESTS}/files/code_file_kind_tests.cpp
  ${CODE_TESTS}/preferences/code_workspace_store_tests.cpp
  ${CODE_TESTS}/session/code_workspace_session_tests.cpp
  ${CODE_TESTS}/session/code_atomic_upload_tests.cpp
  ${CODE_TESTS}/file_operations/code_file_operations_tests.cpp
  ${CODE_TESTS}/search/code_search_tests.cpp
  ${CODE_TESTS}/import/code_workspace_importer_tests.cpp
  ${CODE_TESTS}/device/code_workspace_sshd_tests.cpp
)
orvex_add_gtest(code_tests SOURCES ${CODE_TEST_SOURCES})
target_link_libraries(code_tests PRIVATE orvex_sshd_fixture)

# The editor's text, highlighting and completion stand on the code area alone, so their
# tests link its areas rather than App; the model client meets the loopback model server.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
orvex_area_closure(code code_editor_test_areas)
set(CODE_EDITOR_CORE_TEST_SOURCES
  ${CODE_TESTS}/editor/code_editor_commands_tests.cpp
  ${CODE_TESTS}/editor/code_editor_geometry_tests.cpp
  ${CODE_TESTS}/syntax/code_language_tests.cpp
  ${CODE_TESTS}/syntax/code_highlighting_tests.cpp
  ${CODE_TESTS}/completion/code_completion_text_tests.cpp
  ${CODE_TESTS}/completion/code_completion_controller_tests.cpp
)
add_executable(code_editor_tests ${CODE_EDITOR_CORE_TEST_SOURCES}
  ${CODE_TESTS}/completion/agent_model_completion_tests.cpp)
target_link_libraries(code_editor_tests PRIVATE orvex_gtest_main ${code_editor_test_areas} orvex_fake_model_server
  Qt6::Test GTest::gtest)
target_include_directories(code_editor_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
gtest_discover_tests(code_editor_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)

# The same text, syntax and completion logic compiled with only the one UI-kit file it
# needs, so that it builds in seconds while the areas below it build; the model client
# test stays with code_editor_tests.
set(CODE_EDITOR_CORE_SOURCES
  code/editor/code_editor_commands.cpp code/editor/code_editor_geometry.cpp
  code/syntax/code_language.cpp code/syntax/code_syntax_theme.cpp code/syntax/code_syntax_grammar_query.cpp
  code/syntax/code_syntax_highlighter.cpp code/syntax/code_highlighted_spans.cpp
  code/syntax/code_syntax_editing_controller.cpp
  code/completion/code_completion_text.cpp code/completion/code_completion_controller.cpp
  code/completion/code_completion_provider.h agent/model_client/agent_cancel_signal.h
  ui/text/orvex_text_editing_controller.cpp ui/text/orvex_text_editing_controller.h
)
list(TRANSFORM CODE_EDITOR_CORE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
add_library(orvex_code_editor_core_checks STATIC ${CODE_EDITOR_CORE_SOURCES} ${ORVEX_TREE_SITTER_GRAMMAR_TABLE})
set_target_properties(orvex_code_editor_core_checks PROPERTIES AUTOMOC ON)
target_include_directories(orvex_code_editor_core_checks PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvex_code_editor_core_checks PUBLIC orvex_tree_sitter_grammars
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick QCoro6::Core nlohmann_json::nlohmann_json)
add_executable(code_editor_core_tests ${CODE_EDITOR_CORE_TEST_SOURCES})
target_link_libraries(code_editor_core_tests PRIVATE orvex_gtest_main orvex_code_editor_core_checks
  Qt6::Test GTest::gtest)
target_include_directories(code_editor_core_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(code_editor_core_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)

# Pictures of highlighted files in both brightnesses, into build/screenshots/code/;
# run under Xvfb like the other screenshot tests.
add_executable(code_syntax_screenshots ${CODE_TESTS}/syntax/code_syntax_screenshots.cpp)
target_link_libraries(code_syntax_screenshots PRIVATE orvex_gtest_main orvex_code_editor_core_checks
  Qt6::Test GTest::gtest)
target_include_directories(code_syntax_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(code_syntax_screenshots PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/code")
add_test(NAME code_syntax_screenshots
  COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb $<TARGET_FILE:code_syntax_screenshots>)
