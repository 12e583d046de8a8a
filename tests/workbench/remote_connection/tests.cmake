# The remote connection panel switching between the device's tools.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(workbench_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/remote_connection_panel_tests.cpp)
target_link_libraries(workbench_tests PRIVATE orvex_sshd_fixture)
