# The agent settings and the model choices.
orvex_area_sources(agent SOURCES
  agent/settings/agent_api_protocol.h agent/settings/agent_api_protocol.cpp
  agent/settings/agent_provider_tool.h agent/settings/agent_provider_tool.cpp
  agent/settings/agent_reasoning_effort.h agent/settings/agent_reasoning_effort.cpp
  agent/settings/pellam_ai_model.h agent/settings/pellam_ai_model.cpp
  agent/settings/agent_settings.h agent/settings/agent_settings.cpp
)

# The built-in model endpoint: the account service's AI gateway (OpenAI-compatible, path "/v1").
set(ORVEXDECK_AGENT_GATEWAY_ENDPOINT "https://ai.orvexdeck.example/v1" CACHE STRING
  "Default agent model endpoint (the account service's AI gateway)")
set_property(SOURCE ${ORVEX_SRC_DIR}/agent/settings/agent_settings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "ORVEXDECK_AGENT_GATEWAY_ENDPOINT=\"${ORVEXDECK_AGENT_GATEWAY_ENDPOINT}\"")
