# The AI agent engine.
orvex_add_area(agent USES common)
orvex_area_sources(agent SOURCES
  agent/agent_gateway_credentials.h agent/agent_gateway_credentials.cpp
)
