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

# The editor's text, highlighting, completion and column state stand on the code area
# alone, so their tests link its areas rather than App (the column state over the fake
# SFTP); the model client meets the loopback model server.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
orvex_area_closure(code code_editor_test_areas)
set(CODE_EDITOR_CORE_TEST_SOURCES
  ${CODE_TESTS}/support/fake_sftp_connection.h ${CODE_TESTS}/support/fake_sftp_connection.cpp
  ${CODE_TESTS}/support/code_workspace_rig.h
  ${CODE_TESTS}/editor/code_editor_state_tests.cpp
  ${CODE_TESTS}/editor/code_editor_commands_tests.cpp
  ${CODE_TESTS}/editor/code_editor_geometry_tests.cpp
  ${CODE_TESTS}/syntax/code_language_tests.cpp
  ${CODE_TESTS}/syntax/code_highlighting_tests.cpp
  ${CODE_TESTS}/syntax/code_language_samples_tests.cpp ${CODE_TESTS}/syntax/code_span_class.h
  ${CODE_TESTS}/completion/code_completion_text_tests.cpp
  ${CODE_TESTS}/completion/code_completion_controller_tests.cpp
)
add_executable(code_editor_tests ${CODE_EDITOR_CORE_TEST_SOURCES}
  ${CODE_TESTS}/completion/agent_model_completion_tests.cpp)
target_link_libraries(code_editor_tests PRIVATE orvex_gtest_main ${code_editor_test_areas} orvex_fake_model_server
  Qt6::Test GTest::gtest)
target_include_directories(code_editor_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(code_editor_tests PRIVATE ORVEX_SYNTAX_SAMPLES_DIR="${CODE_TESTS}/syntax/samples")
orvex_add_gtest_suites(code_editor_tests)

# The previews stand on the code area alone too.
add_executable(code_views_tests ${CODE_TESTS}/preview/code_preview_tests.cpp
  ${CODE_TESTS}/support/fake_sftp_connection.cpp)
target_link_libraries(code_views_tests PRIVATE orvex_gtest_main ${code_editor_test_areas} Qt6::Test GTest::gtest)
target_include_directories(code_views_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
orvex_add_gtest_suites(code_views_tests)

# Pictures of highlighted files in both brightnesses, into build/screenshots/code/;
# run under Xvfb like the other screenshot tests.
add_executable(code_syntax_screenshots ${CODE_TESTS}/syntax/code_syntax_screenshots.cpp)
target_link_libraries(code_syntax_screenshots PRIVATE orvex_gtest_main ${code_editor_test_areas}
  Qt6::Test GTest::gtest)
target_include_directories(code_syntax_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(code_syntax_screenshots PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/code")
add_test(NAME code_syntax_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:code_syntax_screenshots>)

# The editor column's views in Qt Quick Test, over a workspace of the private sshd that
# the runner's setup starts and hands to the tests as `editorRig`.
add_executable(code_editor_view_tests
  ${CODE_TESTS}/editor/code_editor_view_test_main.cpp
  ${CODE_TESTS}/editor/code_editor_view_rig.h ${CODE_TESTS}/editor/code_editor_view_rig.cpp
  ${CODE_TESTS}/editor/code_text_frame_watcher.h ${CODE_TESTS}/editor/code_text_frame_watcher.cpp)
target_link_libraries(code_editor_view_tests PRIVATE App orvex_coro_test_support orvex_sshd_fixture Qt6::QuickTest
  orvex_product_qml_messages)
target_link_options(code_editor_view_tests PRIVATE "LINKER:--no-as-needed")
target_include_directories(code_editor_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
set_target_properties(code_editor_view_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
target_compile_definitions(code_editor_view_tests PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/code")
add_test(NAME code_editor_view_tests
  COMMAND ${ORVEX_ISOLATED_RUN} $<TARGET_FILE:code_editor_view_tests> -input ${CODE_TESTS}/editor/qml -import qrc:/)
set_tests_properties(code_editor_view_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEXDECK_TEST_RUNNER=true" TIMEOUT 300)
# The same runner draws the real column with highlighted files under its own Xvfb.
add_test(NAME code_editor_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} env ORVEXDECK_TEST_RUNNER=true
    $<TARGET_FILE:code_editor_view_tests> -input ${CODE_TESTS}/editor/screenshots -import qrc:/)
set_tests_properties(code_editor_screenshots PROPERTIES TIMEOUT 300)

# The Code panel's views over the fake workspace, with the code terminals on the private sshd.
orvex_add_gtest(code_tests SOURCES
  ${CODE_TESTS}/support/fake_sftp_connection.h ${CODE_TESTS}/support/fake_sftp_connection.cpp
  ${CODE_TESTS}/panel/code_panel_test_support.h
  ${CODE_TESTS}/panel/code_workspace_panel_tests.cpp
)
target_link_libraries(code_tests PRIVATE orvex_sshd_fixture)

# Pictures of the three layouts against the private sshd, into build/screenshots/code/.
add_executable(code_panel_screenshots ${CODE_TESTS}/panel/code_panel_screenshots.cpp
  ${CODE_TESTS}/support/fake_sftp_connection.h ${CODE_TESTS}/support/fake_sftp_connection.cpp
  ${CODE_TESTS}/panel/code_panel_test_support.h)
target_link_libraries(code_panel_screenshots PRIVATE orvex_gtest_main App orvex_sshd_fixture Qt6::Test GTest::gtest)
target_include_directories(code_panel_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(code_panel_screenshots PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/code")
set_target_properties(code_panel_screenshots PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME code_panel_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:code_panel_screenshots>)
set_tests_properties(code_panel_screenshots PROPERTIES TIMEOUT 180)
# The Code panel's dialogs and previews in Qt Quick, over a workspace on the
# fake SFTP (CodeViewsRig).
qt_add_executable(code_views_qml_tests ${CODE_TESTS}/views/code_views_qml_main.cpp
  ${CODE_TESTS}/views/code_views_rig.h ${CODE_TESTS}/views/code_views_rig.cpp
  ${CODE_TESTS}/support/fake_sftp_connection.cpp)
target_link_libraries(code_views_qml_tests PRIVATE App Qt6::QuickTest orvex_product_qml_messages)
target_include_directories(code_views_qml_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
set_target_properties(code_views_qml_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME code_views_qml_tests COMMAND ${ORVEX_ISOLATED_RUN} $<TARGET_FILE:code_views_qml_tests> -input ${CODE_TESTS}/views/qml -import qrc:/)
set_tests_properties(code_views_qml_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEXDECK_TEST_RUNNER=true" TIMEOUT 300)
