# The AI agent engine: its records (records/), the timeline (timeline/), settings and
# model choices (settings/), the settings and conversation stores (stores/), provider
# artifacts (artifacts/), context compaction (compaction/), the model client
# (model_client/), the tools on a network robot (remote_tools/) and
# on a board project (board_tools/), and the chat session (session/).
orvex_add_area(agent USES common network pdf auth device_tools/ssh embedded/flash)
orvex_area_sources(agent SOURCES agent/agent_gateway_credentials.h agent/agent_gateway_credentials.cpp)
foreach(feature records timeline settings stores artifacts compaction model_client extraction attachments
    remote_tools board_tools session)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
