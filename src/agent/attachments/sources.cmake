# Files the user attaches to a message: the reader with its limits, the file picker and
# the clipboard.
orvex_area_sources(agent SOURCES
  agent/attachments/agent_attachment_source.h
  agent/attachments/agent_attachment_reader.h agent/attachments/agent_attachment_reader.cpp
  agent/attachments/agent_attachment_picker.h
  agent/attachments/agent_file_open_dialog.h
  agent/attachments/system_agent_attachment_picker.h agent/attachments/system_agent_attachment_picker.cpp
  agent/attachments/quick_agent_file_open_dialog.h agent/attachments/quick_agent_file_open_dialog.cpp
  agent/attachments/quick_file_dialog.h agent/attachments/quick_file_dialog.cpp
  agent/attachments/agent_clipboard_reader.h
  agent/attachments/system_agent_clipboard_reader.h agent/attachments/system_agent_clipboard_reader.cpp
)
