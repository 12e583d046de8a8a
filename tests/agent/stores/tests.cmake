# The stored conversation forms, the settings and conversation stores, and a writer
# killed mid-save.
orvex_add_gtest(agent_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/agent/agent_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/agent_conversation_records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_settings_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_conversation_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_store_kill_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)

# Started and killed by agent_store_kill_test.cpp.
add_executable(agent_store_writer
  ${CMAKE_CURRENT_LIST_DIR}/agent_store_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_store_writer_snapshot.h)
target_link_libraries(agent_store_writer PRIVATE App)
target_include_directories(agent_store_writer PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
set_target_properties(agent_store_writer PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
target_compile_definitions(agent_tests PRIVATE AGENT_STORE_WRITER="$<TARGET_FILE:agent_store_writer>")
add_dependencies(agent_tests agent_store_writer)
