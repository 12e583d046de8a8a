# The code agent section: its sessions and their store, the build service's address,
# the section's controller, the session picker and the notices.
orvex_area_sources(embedded/experience
  SOURCES
    embedded/experience/agent/embedded_agent_session.h embedded/experience/agent/embedded_agent_session.cpp
    embedded/experience/agent/embedded_agent_session_store.h embedded/experience/agent/embedded_agent_session_store.cpp
    embedded/experience/agent/embedded_build_server_address.h embedded/experience/agent/embedded_build_server_address.cpp
    embedded/experience/agent/embedded_agent_panel_controller.h embedded/experience/agent/embedded_agent_panel_controller.cpp
  QML_FILES
    embedded/experience/agent/EmbeddedAgentPanel.qml
    embedded/experience/agent/EmbeddedAgentSessionPicker.qml
    embedded/experience/agent/EmbeddedAgentNotice.qml
)
