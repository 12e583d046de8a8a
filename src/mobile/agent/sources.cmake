# The workspace's agent section over the device's chat session: the section's state and
# its session adapter, the timeline's rows and picture thumbnails, the settings sheet's
# draft, and their views in both looks. It reads the desktop agent panel's rules
# (question card, links, composer rules, Markdown).
set(MOBILE_AGENT_DIR mobile/agent)
orvex_area_sources(mobile SOURCES
  ${MOBILE_AGENT_DIR}/mobile_agent_session_controls.h
  ${MOBILE_AGENT_DIR}/mobile_agent_chat_session_source.h ${MOBILE_AGENT_DIR}/mobile_agent_chat_session_source.cpp
  ${MOBILE_AGENT_DIR}/mobile_agent_texts.h ${MOBILE_AGENT_DIR}/mobile_agent_texts.cpp
  ${MOBILE_AGENT_DIR}/mobile_agent_thumbnails.h ${MOBILE_AGENT_DIR}/mobile_agent_thumbnails.cpp
  ${MOBILE_AGENT_DIR}/mobile_agent_timeline_model.h ${MOBILE_AGENT_DIR}/mobile_agent_timeline_model.cpp
  ${MOBILE_AGENT_DIR}/mobile_agent_settings_sheet_controller.h ${MOBILE_AGENT_DIR}/mobile_agent_settings_sheet_controller.cpp
  ${MOBILE_AGENT_DIR}/mobile_agent_panel_controller.h ${MOBILE_AGENT_DIR}/mobile_agent_panel_controller.cpp
)
orvex_area_sources(mobile QML_FILES
  ${MOBILE_AGENT_DIR}/MobileAgentPanel.qml
  ${MOBILE_AGENT_DIR}/MobileAgentHeader.qml
  ${MOBILE_AGENT_DIR}/MobileAgentIconButton.qml
  ${MOBILE_AGENT_DIR}/MobileAgentNotice.qml
  ${MOBILE_AGENT_DIR}/MobileAgentInlineTextButton.qml
  ${MOBILE_AGENT_DIR}/MobileAgentFilledButton.qml
  ${MOBILE_AGENT_DIR}/MobileAgentHistory.qml
  ${MOBILE_AGENT_DIR}/MobileAgentTodoStrip.qml
  ${MOBILE_AGENT_DIR}/MobileAgentMessages.qml
  ${MOBILE_AGENT_DIR}/MobileAgentMessageTile.qml
  ${MOBILE_AGENT_DIR}/MobileAgentApprovalCard.qml
  ${MOBILE_AGENT_DIR}/MobileAgentQuestionCard.qml
  ${MOBILE_AGENT_DIR}/MobileAgentComposer.qml
  ${MOBILE_AGENT_DIR}/MobileAgentOptionButton.qml
  ${MOBILE_AGENT_DIR}/MobileAgentChoiceSheet.qml
  ${MOBILE_AGENT_DIR}/MobileAgentSettingsSheet.qml
)
