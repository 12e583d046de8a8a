# Tests of the RFB client and the desktop view: hand-played servers, real VNC servers
# (x11vnc on Xvfb, TigerVNC's Xvnc), a screenshot of a real remote desktop, and the
# malformed-session run under AddressSanitizer.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/rfb_server/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/vnc_servers/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)

orvex_add_gtest(workbench_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rfb_test_session.h
  ${CMAKE_CURRENT_LIST_DIR}/rfb_handshake_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rfb_updates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rfb_real_servers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vnc_view_test.cpp
)

# Preparing a device for the remote desktop: the set-up script under a real bash with
# stub commands, and the package proxy.
# The script and the proxy need nothing of the application but their own sources, so
# they build apart from App.
add_executable(remote_desktop_preparation_tests
  ${CMAKE_CURRENT_LIST_DIR}/remote_desktop_script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_proxy_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/gtest_qt_main.cpp
  ${PROJECT_SOURCE_DIR}/src/common/shell_quote.h ${PROJECT_SOURCE_DIR}/src/common/shell_quote.cpp
  ${PROJECT_SOURCE_DIR}/src/device_tools/ssh/ssh_connection.h
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/remote_desktop_script.cpp
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/remote_desktop_marker_parser.cpp
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/vnc_password.cpp
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/package_proxy.h
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/package_proxy.cpp
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/package_proxy_channel.h
  ${PROJECT_SOURCE_DIR}/src/workbench/remote_desktop/package_proxy_channel.cpp)
set_target_properties(remote_desktop_preparation_tests PROPERTIES AUTOMOC ON)
target_include_directories(remote_desktop_preparation_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(remote_desktop_preparation_tests PRIVATE Qt6::Core Qt6::Gui Qt6::Network QCoro6::Core GTest::gtest
  orvex_coro_test_support orvex_product_qml_messages)
add_test(NAME remote_desktop_preparation_tests
  COMMAND ${ORVEX_ISOLATED_RUN} $<TARGET_FILE:remote_desktop_preparation_tests>)
set_tests_properties(remote_desktop_preparation_tests PROPERTIES ENVIRONMENT "ORVEXDECK_TEST_RUNNER=true")

# The whole session against the private sshd with x11vnc on the test's own Xvfb display;
# in its own network namespace (ORVEX_ISOLATED_RUN) neither its x11vnc nor its display
# meets another test's, so it runs beside them.
orvex_add_gtest(remote_desktop_session_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/remote_desktop_session_test.cpp
)
target_link_libraries(remote_desktop_session_tests PRIVATE orvex_sshd_fixture)
target_compile_definitions(remote_desktop_session_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
target_link_libraries(workbench_tests PRIVATE orvex_scripted_rfb_server orvex_vnc_server_process)

# The view showing a real remote desktop (an xterm on the Xvfb display behind x11vnc),
# in a real window under its own Xvfb server; the screenshot goes to build/screenshots.
add_executable(remote_desktop_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/vnc_view_screenshot_test.cpp)
target_link_libraries(remote_desktop_screenshot_tests PRIVATE
  orvex_gtest_main App Qt6::Test GTest::gtest orvex_vnc_server_process)
target_include_directories(remote_desktop_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(remote_desktop_screenshot_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(remote_desktop_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME remote_desktop_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:remote_desktop_screenshot_tests>)
set_tests_properties(remote_desktop_screenshots PROPERTIES TIMEOUT 180)

# The client's own sources and the malformed-session test, built apart from App with
# AddressSanitizer. ASan stops the test at any single allocation above 256 MiB, the
# framebuffer limit.
get_property(rfb_client_sources GLOBAL PROPERTY ORVEX_RFB_CLIENT_SOURCES)
add_executable(rfb_malformed_sessions_asan
  ${CMAKE_CURRENT_LIST_DIR}/rfb_malformed_sessions_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/gtest_qt_main.cpp
  ${PROJECT_SOURCE_DIR}/src/common/orvex_exception.h ${PROJECT_SOURCE_DIR}/src/common/orvex_exception.cpp
  ${rfb_client_sources})
target_include_directories(rfb_malformed_sessions_asan PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(rfb_malformed_sessions_asan PRIVATE
  Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml QCoro6::Core PkgConfig::NETTLE GTest::gtest orvex_coro_test_support
  orvex_product_qml_messages)
# -O1 whatever the build's level (the sanitizer's advice): its many sessions already
# take minutes under the sanitizer.
target_compile_options(rfb_malformed_sessions_asan PRIVATE -O1 -fsanitize=address -fno-omit-frame-pointer)
target_link_options(rfb_malformed_sessions_asan PRIVATE -fsanitize=address)
add_test(NAME rfb_malformed_sessions_asan COMMAND ${ORVEX_ISOLATED_RUN} $<TARGET_FILE:rfb_malformed_sessions_asan>)
set_tests_properties(rfb_malformed_sessions_asan PROPERTIES TIMEOUT 900
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEXDECK_TEST_RUNNER=true;ASAN_OPTIONS=max_allocation_size_mb=256:allocator_may_return_null=0:detect_leaks=1")
