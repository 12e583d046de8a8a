# The device login and sessions, against the private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(device_setup_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/device_login_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulator_probe_tests.cpp
)
target_link_libraries(device_setup_tests PRIVATE orvex_sshd_fixture)
