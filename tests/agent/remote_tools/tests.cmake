# The agent's tools on a robot: patch parsing, and every tool against a private sshd
# and loopback web servers.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_patch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_remote_tools_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_remote_commands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_web_fetch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote_tools_test_support.h)
target_link_libraries(agent_tests PRIVATE orvex_sshd_fixture orvex_loopback_http_server)
