# The AI agent engine: its records (records/), the timeline (timeline/), settings and
# model choices (settings/), the settings and conversation stores (stores/), provider
# artifacts (artifacts/) and context compaction (compaction/).
orvex_add_area(agent USES common auth)
orvex_area_sources(agent SOURCES agent/agent_gateway_credentials.h agent/agent_gateway_credentials.cpp)
foreach(feature records timeline settings stores artifacts compaction)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
endforeach()
