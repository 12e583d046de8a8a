# The settings and conversation stores.
orvex_area_sources(agent SOURCES
  agent/stores/agent_conversation_text.h agent/stores/agent_conversation_text.cpp
  agent/stores/agent_stored_conversation.h agent/stores/agent_stored_conversation.cpp
  agent/stores/agent_conversation_snapshot.h agent/stores/agent_conversation_snapshot.cpp
  agent/stores/agent_conversation_summary.h
  agent/stores/agent_conversation_directory.h
  agent/stores/agent_store_exception.h agent/stores/agent_store_exception.cpp
  agent/stores/agent_file_protection.h agent/stores/agent_file_protection.cpp
  agent/stores/agent_file_registry.h
  agent/stores/agent_secret_store.h agent/stores/agent_secret_store.cpp
  agent/stores/agent_settings_store.h agent/stores/agent_settings_store.cpp
  agent/stores/json_object_members.h agent/stores/json_object_members.cpp
  agent/stores/agent_conversation_file_io.h agent/stores/agent_conversation_file_io.cpp
  agent/stores/agent_conversation_file.h agent/stores/agent_conversation_file.cpp
  agent/stores/agent_conversation_store.h agent/stores/agent_conversation_store.cpp
)
