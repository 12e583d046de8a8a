# The agent engine's records, settings and stores.
list(APPEND APP_SOURCES
  agent/agent_gateway_credentials.h agent/agent_gateway_credentials.cpp
  agent/agent_json.h agent/agent_json.cpp
  agent/agent_enum_names.h
  agent/agent_text.h agent/agent_text.cpp
  agent/agent_date_time.h agent/agent_date_time.cpp
  agent/agent_tool_status.h agent/agent_tool_status.cpp
  agent/agent_attachment.h agent/agent_attachment.cpp
  agent/agent_tool_call.h agent/agent_tool_call.cpp
  agent/agent_tool_definition.h agent/agent_tool_definition.cpp
  agent/agent_tool_result.h
  agent/agent_provider_context.h agent/agent_provider_context.cpp
  agent/agent_model_message.h agent/agent_model_message.cpp
  agent/agent_provider_tool_event.h
  agent/agent_model_turn.h
  agent/agent_api_protocol.h agent/agent_api_protocol.cpp
  agent/agent_provider_tool.h agent/agent_provider_tool.cpp
  agent/agent_reasoning_effort.h agent/agent_reasoning_effort.cpp
  agent/pellam_ai_model.h agent/pellam_ai_model.cpp
  agent/agent_settings.h agent/agent_settings.cpp
  agent/agent_chat_message.h agent/agent_chat_message.cpp
  agent/agent_todo_item.h agent/agent_todo_item.cpp
  agent/agent_question.h agent/agent_question.cpp
  agent/agent_tool_approval_request.h
  agent/agent_background_task.h agent/agent_background_task.cpp
  agent/agent_prompt_draft.h
  agent/agent_connection_stage.h
  agent/agent_conversation_text.h agent/agent_conversation_text.cpp
  agent/agent_stored_conversation.h agent/agent_stored_conversation.cpp
  agent/agent_conversation_snapshot.h agent/agent_conversation_snapshot.cpp
  agent/agent_conversation_summary.h
  agent/agent_conversation_directory.h
  agent/agent_store_exception.h agent/agent_store_exception.cpp
  agent/agent_format_exception.h agent/agent_format_exception.cpp
  agent/agent_file_protection.h agent/agent_file_protection.cpp
  agent/agent_file_registry.h
  agent/agent_secret_store.h agent/agent_secret_store.cpp
  agent/agent_settings_store.h agent/agent_settings_store.cpp
  agent/json_object_members.h agent/json_object_members.cpp
  agent/agent_conversation_file_io.h agent/agent_conversation_file_io.cpp
  agent/agent_conversation_file.h agent/agent_conversation_file.cpp
  agent/agent_conversation_store.h agent/agent_conversation_store.cpp
  agent/agent_context_usage.h agent/agent_context_usage.cpp
  agent/agent_context_summary.h agent/agent_context_summary.cpp
  agent/agent_context_manager.h agent/agent_context_manager.cpp
  agent/agent_image_bytes.h agent/agent_image_bytes.cpp
  agent/agent_provider_record_walk.h agent/agent_provider_record_walk.cpp
  agent/agent_provider_image_artifact.h agent/agent_provider_image_artifact.cpp
  agent/agent_provider_web_result.h agent/agent_provider_web_result.cpp
  agent/agent_generated_image_attachments.h agent/agent_generated_image_attachments.cpp
)

# The built-in model endpoint: the account service's AI gateway (OpenAI-compatible, path "/v1").
set(ORVEXDECK_AGENT_GATEWAY_ENDPOINT "https://ai.orvexdeck.example/v1" CACHE STRING
  "Default agent model endpoint (the account service's AI gateway)")
set_property(SOURCE agent/agent_settings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "ORVEXDECK_AGENT_GATEWAY_ENDPOINT=\"${ORVEXDECK_AGENT_GATEWAY_ENDPOINT}\"")
