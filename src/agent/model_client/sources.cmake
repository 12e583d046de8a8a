# The model client: one client object over the shared HTTP client, the streaming
# transport (plain and streamed exchanges, the event-stream reader with its idle
# watchdog) and the three wire protocols.
orvex_area_sources(agent SOURCES
  agent/model_client/agent_model_exception.h agent/model_client/agent_model_exception.cpp
  agent/model_client/agent_model_messages.h agent/model_client/agent_model_messages.cpp
  agent/model_client/agent_one_shot.h
  agent/model_client/agent_model_client.h
  agent/model_client/agent_model_decoding.h agent/model_client/agent_model_decoding.cpp
  agent/model_client/agent_model_endpoint.h agent/model_client/agent_model_endpoint.cpp
  agent/model_client/agent_model_http_exchange.h agent/model_client/agent_model_http_exchange.cpp
  agent/model_client/agent_sse_line_splitter.h agent/model_client/agent_sse_line.h
  agent/model_client/agent_sse_event_builder.h
  agent/model_client/agent_utf8_stream_check.h
  agent/model_client/agent_sse_event_reader.h agent/model_client/agent_sse_event_reader.cpp
  agent/model_client/agent_model_call.h agent/model_client/agent_model_call.cpp
  agent/model_client/agent_stream_assembler.h
  agent/model_client/agent_streamed_model_exchange.h agent/model_client/agent_streamed_model_exchange.cpp
  agent/model_client/agent_chat_completions_protocol.h agent/model_client/agent_chat_completions_protocol.cpp
  agent/model_client/agent_responses_protocol.h agent/model_client/agent_responses_protocol.cpp
  agent/model_client/agent_anthropic_messages_protocol.h agent/model_client/agent_anthropic_messages_protocol.cpp
  agent/model_client/open_ai_compatible_agent_model_client.h agent/model_client/open_ai_compatible_agent_model_client.cpp
)
