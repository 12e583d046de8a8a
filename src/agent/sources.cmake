# The AI agent engine: its records (records/), the timeline (timeline/), settings and
# model choices (settings/), the settings and conversation stores (stores/), provider
# artifacts (artifacts/), context compaction (compaction/) and the model client
# (model_client/).
orvex_add_area(agent USES common network pdf auth)
orvex_area_sources(agent SOURCES agent/agent_gateway_credentials.h agent/agent_gateway_credentials.cpp)
foreach(feature records timeline settings stores artifacts compaction model_client extraction attachments)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
