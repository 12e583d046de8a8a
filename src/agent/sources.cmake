# The AI agent engine: its records (records/), the timeline (timeline/), settings and
# model choices (settings/), the settings and conversation stores (stores/), provider
# artifacts (artifacts/), context compaction (compaction/), document text (extraction/)
# and attached files (attachments/).
orvex_add_area(agent USES common pdf auth)
orvex_area_sources(agent SOURCES agent/agent_gateway_credentials.h agent/agent_gateway_credentials.cpp)
foreach(feature records timeline settings stores artifacts compaction extraction attachments)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
