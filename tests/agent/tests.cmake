# Tests of the agent engine, one folder per feature as in src/agent.
foreach(feature records timeline settings stores artifacts compaction model_client extraction attachments
    remote_tools board_tools session panel)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
