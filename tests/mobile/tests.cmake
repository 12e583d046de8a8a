# The phone layout: its phone mode, theme (against the published Material colour
# utilities, installed by ./dev with npm) and sign-in rules, the explore feed over a
# loopback forum and the saved devices (opened on robots on loopback addresses); then its root, walked from
# the application's real root in a real window, and its sign-in screenshots.
set(mobile_test_dir ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/robot_fleet/fixture.cmake)
orvex_add_gtest(mobile_tests SOURCES
  ${mobile_test_dir}/mobile_phone_mode_test.cpp
  ${mobile_test_dir}/mobile_theme_test.cpp
  ${mobile_test_dir}/mobile_auth_test.cpp
  ${mobile_test_dir}/mobile_native_shell_test.cpp
  ${mobile_test_dir}/explore_feed_test.cpp
  ${mobile_test_dir}/mobile_devices_test.cpp
  ${mobile_test_dir}/mobile_device_opening_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/hub/robot_fleet_rig.h
  ${PROJECT_SOURCE_DIR}/tests/hub/fake_hub_clock.h
  ${PROJECT_SOURCE_DIR}/tests/support/login_controller_rig.h
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h
  ${PROJECT_SOURCE_DIR}/tests/support/scripted_native_shell_peer.h
  LIBRARIES fake_account_service orvex_loopback_http_server orvex_fake_robot_fleet)
# The device workspace, its terminal and its file section over a private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(mobile_tests SOURCES
  ${mobile_test_dir}/mobile_workspace_rig.h
  ${mobile_test_dir}/mobile_workspace_test.cpp
  ${mobile_test_dir}/mobile_terminal_test.cpp
  ${mobile_test_dir}/mobile_file_transfer_test.cpp
  LIBRARIES orvex_sshd_fixture)
target_compile_definitions(mobile_tests PRIVATE
  MATERIAL_COLOR_CHECK_FOLDER="${CMAKE_BINARY_DIR}/material-color-check"
  MATERIAL_COLOR_CHECK_SCRIPT="${mobile_test_dir}/material_color_check/seed_schemes.mjs")

# From the real root view in a real window: the phone's phases, signing in, offline and
# out; the application's entry itself in phone mode, as `./dev run` starts it; and the
# sign-in with gnome-keyring behind the phone's store in a private D-Bus session.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileRoot MobilePhoneWindow MobileKeyringSignIn
  SOURCES ${mobile_test_dir}/mobile_root_test.cpp ${mobile_test_dir}/mobile_phone_window_test.cpp
    ${mobile_test_dir}/mobile_keyring_sign_in_test.cpp ${PROJECT_SOURCE_DIR}/tests/support/sign_in_app_rig.h)

# The iOS look's sheets, alerts and prompts (native first, over a scripted native shell)
# and the modal sheet; the account page and its password page over the loopback account
# service, each in a real window.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileDialogs MobileAccount MobilePassword MobileAccountJourney
  SOURCES ${mobile_test_dir}/mobile_dialogs_test.cpp ${mobile_test_dir}/mobile_account_test.cpp
    ${mobile_test_dir}/mobile_password_test.cpp ${mobile_test_dir}/mobile_account_scene.h
    ${mobile_test_dir}/mobile_account_journey_test.cpp)

# The home from the real root: tabs, navigation, the scripted native shell, the explore
# tab over a loopback forum (its own suite), the products tab, the home's end; and the
# page frame's headers.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileHome MobileHomeFeed MobileHeader MobileProducts
  SOURCES ${mobile_test_dir}/mobile_home_test.cpp ${mobile_test_dir}/mobile_header_test.cpp
    ${mobile_test_dir}/mobile_products_test.cpp ${mobile_test_dir}/mobile_products_rig.h
    ${PROJECT_SOURCE_DIR}/tests/hub/robot_fleet_rig.h
  LIBRARIES orvex_loopback_http_server orvex_fake_robot_fleet)

# A connected robot's workspace from the real root: its terminal and files over the
# robot's sshd, switching sections, and "断开连接".
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileWorkspaceJourney
  SOURCES ${mobile_test_dir}/mobile_workspace_journey_test.cpp ${mobile_test_dir}/mobile_workspace_rig_window.h
  LIBRARIES orvex_loopback_http_server orvex_fake_robot_fleet)

# The workspace's pictures: build/screenshots/mobile-workspace-*.png, mobile-terminal-*.png
# (vim running) and mobile-files-*.png.
# (Each look is a suite of its own: mobile_workspace_screenshots_ios and _android.)
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_workspace_screenshots_test.cpp)
foreach(look IN ITEMS IOS Android)
  string(TOLOWER ${look} name)
  add_test(NAME mobile_workspace_screenshots_${name}
    COMMAND ${ORVEX_WINDOW_RUN}
      $<TARGET_FILE:mobile_window_tests> --gtest_filter=${look}/MobileWorkspaceScreenshots.*)
  set_tests_properties(mobile_workspace_screenshots_${name} PROPERTIES TIMEOUT 300)
endforeach()

# The home's pictures: build/screenshots/mobile-explore-*.png and mobile-home-tab-bar-*.png.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_home_screenshots_test.cpp)
add_test(NAME mobile_home_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_window_tests> --gtest_filter=MobileHomeScreenshots.*)
set_tests_properties(mobile_home_screenshots PROPERTIES TIMEOUT 300)

# The products tab's pictures: build/screenshots/mobile-products-*.png.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_products_screenshots_test.cpp)
add_test(NAME mobile_products_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_window_tests> --gtest_filter=MobileProductsScreenshots.*)
set_tests_properties(mobile_products_screenshots PROPERTIES TIMEOUT 300)

# The sign-in pictures: build/screenshots/mobile-sign-in-*.png.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_sign_in_screenshots_test.cpp)
add_test(NAME mobile_sign_in_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_window_tests> --gtest_filter=MobileSignInScreenshots.*)
set_tests_properties(mobile_sign_in_screenshots PROPERTIES TIMEOUT 300)

# The account pages' and dialogs' pictures: build/screenshots/mobile-account-*.png.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_account_screenshots_test.cpp)
add_test(NAME mobile_account_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_window_tests> --gtest_filter=MobileAccountScreenshots.*)
set_tests_properties(mobile_account_screenshots PROPERTIES TIMEOUT 300)

# The community and resources tabs from the real root on the real browser engine, over
# the portals' loopback HTTPS sites (127.0.0.1 and 127.0.0.2); their own program, as the
# engine needs the shared OpenGL context asked for before the application exists.
set(mobile_portal_definitions
  ORVEXDECK_PORTAL_SITE="${PROJECT_SOURCE_DIR}/tests/products/portals/web_engine/portal_site.py"
  ORVEXDECK_LOOPBACK_CERT="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/loopback_tls.crt"
  ORVEXDECK_LOOPBACK_KEY="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/loopback_tls.key")
orvex_add_window_tests(mobile_portal_window_tests PREFIX mobile_
  SUITES MobileCommunityPortal MobileResourcePortal
  SOURCES ${mobile_test_dir}/mobile_portals_test.cpp ${mobile_test_dir}/mobile_portal_sites.h
    ${mobile_test_dir}/mobile_course_catalogue_page.h
  LIBRARIES orvex_loopback_http_server
  DEFINITIONS ${mobile_portal_definitions})

# The portal tabs' pictures: build/screenshots/mobile-community-*.png and
# mobile-resources-*.png.
orvex_add_window_tests(mobile_portal_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_portals_screenshots_test.cpp)
add_test(NAME mobile_portals_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_portal_window_tests> --gtest_filter=MobilePortalsScreenshots.*)
set_tests_properties(mobile_portals_screenshots PROPERTIES TIMEOUT 300)

# Onboarding a new robot from the phone: the phone's Wi-Fi access over a scripted native
# side, and the three steps over it with the connect wizard's discovery and login fakes
# (a program of its own: the wizard's fakes share names with the products tab's).
orvex_add_gtest(mobile_setup_tests SOURCES
  ${mobile_test_dir}/mobile_network_access_test.cpp
  ${mobile_test_dir}/mobile_setup_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/scripted_mobile_network_peer.h
  ${PROJECT_SOURCE_DIR}/tests/hub/setup_wizard/setup_wizard_rig.h)

# Onboarding from the real root in a real window, over the loopback robot fleet and the
# scripted native Wi-Fi side; its questions (password, network warning) and back during
# a login; and its pictures: build/screenshots/mobile-setup-*.png.
orvex_add_window_tests(mobile_setup_window_tests PREFIX mobile_
  SUITES MobileSetupJourney MobileSetupDialogs
  SOURCES ${mobile_test_dir}/mobile_setup_journey_test.cpp ${mobile_test_dir}/mobile_setup_dialogs_test.cpp
    ${mobile_test_dir}/mobile_setup_rig.h
    ${mobile_test_dir}/mobile_products_rig.h ${PROJECT_SOURCE_DIR}/tests/hub/robot_fleet_rig.h
    ${PROJECT_SOURCE_DIR}/tests/support/scripted_mobile_network_peer.h
  LIBRARIES orvex_loopback_http_server orvex_fake_robot_fleet)
orvex_add_window_tests(mobile_setup_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_setup_screenshots_test.cpp)
add_test(NAME mobile_setup_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_setup_window_tests> --gtest_filter=MobileSetupScreenshots.*)
set_tests_properties(mobile_setup_screenshots PROPERTIES TIMEOUT 300)

include(${CMAKE_CURRENT_LIST_DIR}/remote_desktop/tests.cmake)

# The device workspace's controls section over the scripted arm gateway and humanoid
# server, in a phone-sized window, both looks.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/brevian_gateway/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/dovrel_rpc/fixture.cmake)
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileProductControls MobileProductControlsReadout
  SOURCES ${mobile_test_dir}/mobile_product_controls_test.cpp ${mobile_test_dir}/mobile_controls_scene.h
  LIBRARIES orvex_fake_brevian_gateway orvex_fake_dovrel_rpc)

# The controls section's pictures: build/screenshots/mobile-controls-*.png.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SOURCES ${mobile_test_dir}/mobile_controls_screenshots_test.cpp)
add_test(NAME mobile_controls_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_window_tests> --gtest_filter=MobileControlsScreenshots.*)
set_tests_properties(mobile_controls_screenshots PROPERTIES TIMEOUT 300)

# From the real root in phone mode to the controls of an arm and a humanoid on loopback
# addresses, with the arm's gateway and the humanoid's server as scripted stand-ins.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileProductControlsJourney
  SOURCES ${mobile_test_dir}/mobile_controls_journey_test.cpp
  LIBRARIES orvex_fake_brevian_gateway orvex_fake_dovrel_rpc orvex_fake_robot_fleet)

# The phone agent section (mobile/agent).
include(${CMAKE_CURRENT_LIST_DIR}/agent/tests.cmake)

# The device workspace's Code section over a project on the private sshd, each suite in
# its own window; and its pictures: build/screenshots/mobile-code-*.png.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_window_tests(mobile_code_window_tests PREFIX mobile_code_
  SUITES MobileCodePanel MobileCodeEditor MobileCodeTree MobileCodePicker MobileCodeFileOperations MobileCodeSearch
  SOURCES ${mobile_test_dir}/code/mobile_code_rig.h ${mobile_test_dir}/code/mobile_code_panel_test.cpp
    ${mobile_test_dir}/code/mobile_code_file_operations_test.cpp ${mobile_test_dir}/code/mobile_code_search_test.cpp
    ${mobile_test_dir}/code/mobile_code_editor_test.cpp ${mobile_test_dir}/code/mobile_code_tree_test.cpp
    ${mobile_test_dir}/code/mobile_code_picker_test.cpp ${mobile_test_dir}/code/mobile_code_screenshots_test.cpp
  LIBRARIES orvex_sshd_fixture)
add_test(NAME mobile_code_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_code_window_tests> --gtest_filter=MobileCodeScreenshots.*)
set_tests_properties(mobile_code_screenshots PROPERTIES TIMEOUT 300)

# The Code section of a connected robot's workspace, walked to from the real root.
orvex_add_window_tests(mobile_window_tests PREFIX mobile_
  SUITES MobileCodeJourney
  SOURCES ${mobile_test_dir}/code/mobile_code_journey_test.cpp ${mobile_test_dir}/mobile_workspace_rig_window.h
  LIBRARIES orvex_loopback_http_server orvex_fake_robot_fleet)
