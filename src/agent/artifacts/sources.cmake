# Images and web results found in provider tool output.
orvex_area_sources(agent SOURCES
  agent/artifacts/agent_image_bytes.h agent/artifacts/agent_image_bytes.cpp
  agent/artifacts/agent_provider_record_walk.h agent/artifacts/agent_provider_record_walk.cpp
  agent/artifacts/agent_provider_image_artifact.h agent/artifacts/agent_provider_image_artifact.cpp
  agent/artifacts/agent_provider_web_result.h agent/artifacts/agent_provider_web_result.cpp
  agent/artifacts/agent_generated_image_attachments.h agent/artifacts/agent_generated_image_attachments.cpp
)
