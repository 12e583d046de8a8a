# The chat session: titles and recovery on their own, then whole sessions against the
# fake model service with a loopback build service (board) and the private sshd (device).
# Like the board tools' tests they link only the areas they test, not App.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(agent_engine_tests AREA agent
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/session_test_support.h
    ${CMAKE_CURRENT_LIST_DIR}/agent_conversation_titles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_conversation_recovery_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agent_board_session_test.cpp
  LIBRARIES orvex_fake_model_server orvex_loopback_http_server)
orvex_add_gtest(agent_engine_tests AREA agent
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/session_test_support.h
    ${CMAKE_CURRENT_LIST_DIR}/breakable_ssh_connection.h
    ${CMAKE_CURRENT_LIST_DIR}/agent_device_session_test.cpp
  LIBRARIES orvex_fake_model_server orvex_sshd_fixture)
