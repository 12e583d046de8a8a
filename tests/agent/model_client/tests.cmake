# The model client against the loopback fake model service: transport, the three
# protocols, and the official SDKs reading the fake's transcripts (when node is there).
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/model_client_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/model_transport_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat_completions_protocol_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responses_protocol_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/anthropic_messages_protocol_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/official_sdk_check_test.cpp)
target_link_libraries(agent_tests PRIVATE orvex_fake_model_server)
target_compile_definitions(agent_tests PRIVATE
  ORVEX_MODEL_CLIENT_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden"
  ORVEX_MODEL_SDK_CHECK_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/sdk_check/check_transcripts.cjs"
  ORVEX_MODEL_SDK_MODULES="${CMAKE_BINARY_DIR}/model_sdk_check/node_modules")
