# The community and resource portals: the embedded browser's navigation policy, the
# course catalogue and its loader, and the two portal controllers.
set(portals_test_dir ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
orvex_add_gtest(products_tests SOURCES
  ${portals_test_dir}/portal_navigation_policy_tests.cpp
  ${portals_test_dir}/course_catalog_page.h
  ${portals_test_dir}/resource_catalog_tests.cpp
  ${portals_test_dir}/resource_catalog_loader_tests.cpp
  ${portals_test_dir}/resource_portal_controller_tests.cpp
  ${portals_test_dir}/community_portal_controller_tests.cpp
)
target_link_libraries(products_tests PRIVATE orvex_loopback_http_server)
target_compile_definitions(products_tests PRIVATE ORVEXDECK_PORTAL_PAGES="${portals_test_dir}/pages")
orvex_add_qml_test(portals_qml_tests ${portals_test_dir}/qml)

# The embedded browser on the real engine, under its own X server, against two loopback
# HTTPS hosts served by portal_site.py.
add_executable(portals_web_engine_tests ${portals_test_dir}/web_engine/portal_web_engine_test_main.cpp)
find_package(Qt6 REQUIRED COMPONENTS WebEngineCore)
target_link_libraries(portals_web_engine_tests PRIVATE App Qt6::QuickTest Qt6::Network Qt6::WebEngineCore
  orvex_product_qml_messages)
target_link_options(portals_web_engine_tests PRIVATE "LINKER:--no-as-needed")
target_include_directories(portals_web_engine_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(portals_web_engine_tests PRIVATE
  ORVEXDECK_PORTAL_SITE="${portals_test_dir}/web_engine/portal_site.py"
  ORVEXDECK_LOOPBACK_CERT="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/loopback_tls.crt"
  ORVEXDECK_LOOPBACK_KEY="${PROJECT_SOURCE_DIR}/tests/fixtures/account_service/loopback_tls.key"
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(portals_web_engine_tests PROPERTIES AUTOMOC ON BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME portals_web_engine
  COMMAND ${ORVEX_ISOLATED_RUN} --display 1280x1000x24 env ORVEXDECK_TEST_RUNNER=true
    $<TARGET_FILE:portals_web_engine_tests> -input ${portals_test_dir}/web_engine -import qrc:/)
set_tests_properties(portals_web_engine PROPERTIES TIMEOUT 240)
