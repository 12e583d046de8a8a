# The community and resource portals: the embedded browser's navigation policy, the
# course catalogue and its loader, and the two portal controllers.
set(portals_test_dir ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
orvex_add_gtest(portals_tests SOURCES
  ${portals_test_dir}/portal_navigation_policy_tests.cpp
  ${portals_test_dir}/resource_catalog_tests.cpp
  ${portals_test_dir}/resource_catalog_loader_tests.cpp
  ${portals_test_dir}/resource_portal_controller_tests.cpp
  ${portals_test_dir}/community_portal_controller_tests.cpp
)
target_link_libraries(portals_tests PRIVATE orvex_loopback_http_server)
target_compile_definitions(portals_tests PRIVATE ORVEXDECK_PORTAL_PAGES="${portals_test_dir}/pages")
orvex_add_qml_test(portals_qml_tests ${portals_test_dir}/qml)
