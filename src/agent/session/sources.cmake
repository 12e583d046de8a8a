# The conversation engine: the chat session (state and conversations, the turn loop,
# context and titles, background tasks and firmware records) and its pure helpers.
orvex_area_sources(agent SOURCES
  agent/session/agent_session_exception.h agent/session/agent_session_exception.cpp
  agent/session/agent_conversation_titles.h agent/session/agent_conversation_titles.cpp
  agent/session/agent_conversation_recovery.h agent/session/agent_conversation_recovery.cpp
  agent/session/agent_system_prompts.h agent/session/agent_system_prompts.cpp
  agent/session/agent_turn_texts.h agent/session/agent_turn_texts.cpp
  agent/session/agent_chat_session.h agent/session/agent_chat_session.cpp
  agent/session/agent_chat_session_turn.cpp
  agent/session/agent_chat_session_context.cpp
  agent/session/agent_chat_session_tasks.cpp
  agent/session/agent_chat_session_lists.cpp
)
