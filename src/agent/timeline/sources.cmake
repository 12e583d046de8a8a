# The records the user sees and answers in a conversation.
orvex_area_sources(agent SOURCES
  agent/timeline/agent_chat_message.h agent/timeline/agent_chat_message.cpp
  agent/timeline/agent_todo_item.h agent/timeline/agent_todo_item.cpp
  agent/timeline/agent_question.h agent/timeline/agent_question.cpp
  agent/timeline/agent_tool_approval_request.h
  agent/timeline/agent_background_task.h agent/timeline/agent_background_task.cpp
  agent/timeline/agent_prompt_draft.h
  agent/timeline/agent_connection_stage.h
)
