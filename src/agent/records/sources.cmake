# The records of the model history and their JSON forms.
orvex_area_sources(agent SOURCES
  agent/records/agent_json.h agent/records/agent_json.cpp
  agent/records/agent_enum_names.h
  agent/records/agent_text.h agent/records/agent_text.cpp
  agent/records/agent_date_time.h agent/records/agent_date_time.cpp
  agent/records/agent_tool_status.h agent/records/agent_tool_status.cpp
  agent/records/agent_attachment.h agent/records/agent_attachment.cpp
  agent/records/agent_tool_call.h agent/records/agent_tool_call.cpp
  agent/records/agent_tool_definition.h agent/records/agent_tool_definition.cpp
  agent/records/agent_tool_result.h
  agent/records/agent_provider_context.h agent/records/agent_provider_context.cpp
  agent/records/agent_model_message.h agent/records/agent_model_message.cpp
  agent/records/agent_provider_tool_event.h
  agent/records/agent_model_turn.h
  agent/records/agent_format_exception.h agent/records/agent_format_exception.cpp
)
