# The setup wizard: its flow over fake services and a fake clock.
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/jetson_setup_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_scan_panel_model_test.cpp
)

# The wizard's views driven with real mouse events over the fakes (offscreen).
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_view_driver.h
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_view_test.cpp
)

# Logins against the private sshd on loopback, counting the connections left open.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_rig.h
  ${PROJECT_SOURCE_DIR}/tests/support/tcp_connection_count.h
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_sshd_test.cpp
)
target_link_libraries(hub_tests PRIVATE orvex_sshd_fixture)

# Every step in a real window under its own Xvfb server, light and dark; the pictures go
# to build/screenshots.
add_executable(setup_wizard_screenshot_tests
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_view_driver.h
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_screenshot_test.cpp)
target_link_libraries(setup_wizard_screenshot_tests PRIVATE orvex_gtest_main App Qt6::Test GTest::gtest)
target_include_directories(setup_wizard_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(setup_wizard_screenshot_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(setup_wizard_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME setup_wizard_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:setup_wizard_screenshot_tests>)
set_tests_properties(setup_wizard_screenshots PROPERTIES TIMEOUT 300)

# The scan step and login against the real discovery responder in a private network
# namespace and the private sshd.
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_rig.h
  ${PROJECT_SOURCE_DIR}/tests/support/private_network_test.h
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_lan_test.cpp
)
target_link_libraries(hub_tests PRIVATE orvex_discovery_network orvex_sshd_fixture)
