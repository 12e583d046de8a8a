# Context usage and compaction.
orvex_area_sources(agent SOURCES
  agent/compaction/agent_context_usage.h agent/compaction/agent_context_usage.cpp
  agent/compaction/agent_context_summary.h agent/compaction/agent_context_summary.cpp
  agent/compaction/agent_context_manager.h agent/compaction/agent_context_manager.cpp
)
