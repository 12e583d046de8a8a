# The agent panel's timeline: segments and reasoning titles, Markdown (cmark-gfm) as
# blocks, tool and work-process cards, provider pictures and web results, the strands'
# voice follower, and their views; the panel around them: its controller over a session,
# find, the question and approval cards, the to-do and background-task strips; text
# selection across the message list's rows; the side rail (its layout, grips and the
# conversation card) and the robot's working-folder picker and warning.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET GLOBAL libcmark-gfm)
# Dictation: PocketSphinx decodes, the sound server's simple API records. Debian's
# pocketsphinx.pc names an include folder that does not exist, which an imported target
# refuses, and libpulse's adds -D_REENTRANT, which would keep the precompiled header
# from every file of the area: a target of our own takes the folders that exist and the
# libraries alone.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
pkg_check_modules(PULSE_SIMPLE REQUIRED libpulse-simple)
set(speech_include_dirs)
foreach(dir IN LISTS POCKETSPHINX_INCLUDE_DIRS PULSE_SIMPLE_INCLUDE_DIRS)
  if(EXISTS ${dir})
    list(APPEND speech_include_dirs ${dir})
  endif()
endforeach()
add_library(orvex_speech_libraries INTERFACE)
target_include_directories(orvex_speech_libraries SYSTEM INTERFACE ${speech_include_dirs})
target_link_libraries(orvex_speech_libraries INTERFACE ${POCKETSPHINX_LINK_LIBRARIES} ${PULSE_SIMPLE_LINK_LIBRARIES})
orvex_add_area(agent/panel USES common network ui device_setup auth agent code
  LIBRARIES PkgConfig::CMARK_GFM orvex_speech_libraries)
set(AGENT_PANEL_DIR agent/panel)
orvex_area_sources(agent/panel SOURCES
  ${AGENT_PANEL_DIR}/agent_timeline_segments.h ${AGENT_PANEL_DIR}/agent_timeline_segments.cpp
  ${AGENT_PANEL_DIR}/agent_reasoning_titles.h ${AGENT_PANEL_DIR}/agent_reasoning_titles.cpp
  ${AGENT_PANEL_DIR}/agent_tool_presentation.h ${AGENT_PANEL_DIR}/agent_tool_presentation.cpp
  ${AGENT_PANEL_DIR}/agent_work_process.h ${AGENT_PANEL_DIR}/agent_work_process.cpp
  ${AGENT_PANEL_DIR}/agent_provider_image_names.h ${AGENT_PANEL_DIR}/agent_provider_image_names.cpp
  ${AGENT_PANEL_DIR}/agent_image_fetch.h ${AGENT_PANEL_DIR}/agent_image_fetch.cpp
  ${AGENT_PANEL_DIR}/agent_image_save_dialog.h ${AGENT_PANEL_DIR}/agent_image_save_dialog.cpp
  ${AGENT_PANEL_DIR}/agent_provider_image_tile.h ${AGENT_PANEL_DIR}/agent_provider_image_tile.cpp
  ${AGENT_PANEL_DIR}/agent_markdown_blocks.h ${AGENT_PANEL_DIR}/agent_markdown_blocks.cpp
  ${AGENT_PANEL_DIR}/agent_conversation_style.h ${AGENT_PANEL_DIR}/agent_conversation_style.cpp
  ${AGENT_PANEL_DIR}/agent_markdown_document.h ${AGENT_PANEL_DIR}/agent_markdown_document.cpp
  ${AGENT_PANEL_DIR}/agent_markdown_table_rows.h ${AGENT_PANEL_DIR}/agent_markdown_table_rows.cpp
  ${AGENT_PANEL_DIR}/agent_message_values.h ${AGENT_PANEL_DIR}/agent_message_values.cpp
  ${AGENT_PANEL_DIR}/agent_keyed_list_model.h
  ${AGENT_PANEL_DIR}/agent_row_pacing.h ${AGENT_PANEL_DIR}/agent_row_pacing.cpp
  ${AGENT_PANEL_DIR}/agent_process_items_model.h ${AGENT_PANEL_DIR}/agent_process_items_model.cpp
  ${AGENT_PANEL_DIR}/agent_timeline_model.h ${AGENT_PANEL_DIR}/agent_timeline_model.cpp
  ${AGENT_PANEL_DIR}/agent_timeline_texts.h ${AGENT_PANEL_DIR}/agent_timeline_texts.cpp
  ${AGENT_PANEL_DIR}/agent_voice_level_follower.h ${AGENT_PANEL_DIR}/agent_voice_level_follower.cpp
  ${AGENT_PANEL_DIR}/agent_composer_rules.h ${AGENT_PANEL_DIR}/agent_composer_rules.cpp
  ${AGENT_PANEL_DIR}/agent_attachment_chip_values.h ${AGENT_PANEL_DIR}/agent_attachment_chip_values.cpp
  ${AGENT_PANEL_DIR}/agent_composer_controller.h ${AGENT_PANEL_DIR}/agent_composer_controller.cpp
  ${AGENT_PANEL_DIR}/agent_settings_dialog_opener.h
  ${AGENT_PANEL_DIR}/agent_settings_dialog_controller.h ${AGENT_PANEL_DIR}/agent_settings_dialog_controller.cpp
  ${AGENT_PANEL_DIR}/quick_agent_settings_dialog_opener.h ${AGENT_PANEL_DIR}/quick_agent_settings_dialog_opener.cpp
  ${AGENT_PANEL_DIR}/speech_recognizer.h ${AGENT_PANEL_DIR}/system_speech_recognizer.cpp
  ${AGENT_PANEL_DIR}/speech_audio_source.h
  ${AGENT_PANEL_DIR}/pocketsphinx_speech_recognizer.h ${AGENT_PANEL_DIR}/pocketsphinx_speech_recognizer.cpp
  ${AGENT_PANEL_DIR}/platform/linux/pulse_microphone_source.h ${AGENT_PANEL_DIR}/platform/linux/pulse_microphone_source.cpp
  ${AGENT_PANEL_DIR}/agent_voice_input.h ${AGENT_PANEL_DIR}/agent_voice_input.cpp
  ${AGENT_PANEL_DIR}/agent_reasoning_effect_tables.h ${AGENT_PANEL_DIR}/agent_reasoning_effect_tables.cpp
  ${AGENT_PANEL_DIR}/agent_composer_painted_items.h ${AGENT_PANEL_DIR}/agent_composer_painted_items.cpp
  ${AGENT_PANEL_DIR}/agent_application_composer_services.h ${AGENT_PANEL_DIR}/agent_application_composer_services.cpp
  ${AGENT_PANEL_DIR}/agent_panel_session_source.h
  ${AGENT_PANEL_DIR}/agent_chat_session_panel_source.h ${AGENT_PANEL_DIR}/agent_chat_session_panel_source.cpp
  ${AGENT_PANEL_DIR}/agent_detached_work.h ${AGENT_PANEL_DIR}/agent_detached_work.cpp
  ${AGENT_PANEL_DIR}/agent_conversation_find.h ${AGENT_PANEL_DIR}/agent_conversation_find.cpp
  ${AGENT_PANEL_DIR}/agent_question_card_state.h ${AGENT_PANEL_DIR}/agent_question_card_state.cpp
  ${AGENT_PANEL_DIR}/agent_panel_texts.h ${AGENT_PANEL_DIR}/agent_panel_texts.cpp
  ${AGENT_PANEL_DIR}/agent_panel_controller.h ${AGENT_PANEL_DIR}/agent_panel_controller.cpp
  ${AGENT_PANEL_DIR}/agent_text_selection.h ${AGENT_PANEL_DIR}/agent_text_selection.cpp
  ${AGENT_PANEL_DIR}/agent_text_selection_area.h ${AGENT_PANEL_DIR}/agent_text_selection_area.cpp
  ${AGENT_PANEL_DIR}/agent_rail_layout.h ${AGENT_PANEL_DIR}/agent_rail_layout.cpp
  ${AGENT_PANEL_DIR}/agent_rail_state.h ${AGENT_PANEL_DIR}/agent_rail_state.cpp
  ${AGENT_PANEL_DIR}/agent_conversation_dates.h ${AGENT_PANEL_DIR}/agent_conversation_dates.cpp
  ${AGENT_PANEL_DIR}/agent_workspace_picker_model.h ${AGENT_PANEL_DIR}/agent_workspace_picker_model.cpp
  ${AGENT_PANEL_DIR}/agent_conversation_list_controller.h ${AGENT_PANEL_DIR}/agent_conversation_list_controller.cpp
  ${AGENT_PANEL_DIR}/agent_flash_progress_scope.h ${AGENT_PANEL_DIR}/agent_flash_progress_scope.cpp
  ${AGENT_PANEL_DIR}/agent_embedded_surface.h ${AGENT_PANEL_DIR}/agent_embedded_surface.cpp
  ${AGENT_PANEL_DIR}/agent_firmware_card_texts.h ${AGENT_PANEL_DIR}/agent_firmware_card_texts.cpp
  ${AGENT_PANEL_DIR}/agent_share_folder.h ${AGENT_PANEL_DIR}/agent_share_folder.cpp
  ${AGENT_PANEL_DIR}/agent_firmware_rail_controller.h ${AGENT_PANEL_DIR}/agent_firmware_rail_controller.cpp
  ${AGENT_PANEL_DIR}/agent_workspace_tree.h ${AGENT_PANEL_DIR}/agent_workspace_tree.cpp
  ${AGENT_PANEL_DIR}/agent_workspace_rail_controller.h ${AGENT_PANEL_DIR}/agent_workspace_rail_controller.cpp
  ${AGENT_PANEL_DIR}/agent_workspace_tree_model.h ${AGENT_PANEL_DIR}/agent_workspace_tree_model.cpp
  ${AGENT_PANEL_DIR}/agent_workspace_preview.h ${AGENT_PANEL_DIR}/agent_workspace_preview.cpp
  ${AGENT_PANEL_DIR}/agent_check_draw_item.h ${AGENT_PANEL_DIR}/agent_check_draw_item.cpp
  ${AGENT_PANEL_DIR}/agent_flash_choreography.h ${AGENT_PANEL_DIR}/agent_flash_choreography.cpp
)
orvex_area_sources(agent/panel QML_FILES
  ${AGENT_PANEL_DIR}/AgentPanel.qml
  ${AGENT_PANEL_DIR}/AgentTimeline.qml
  ${AGENT_PANEL_DIR}/AgentTimelineSegment.qml
  ${AGENT_PANEL_DIR}/AgentPlanResultCard.qml
  ${AGENT_PANEL_DIR}/AgentCompactionNote.qml
  ${AGENT_PANEL_DIR}/AgentMarkdownView.qml
  ${AGENT_PANEL_DIR}/AgentCodeBlock.qml
  ${AGENT_PANEL_DIR}/AgentToolCard.qml
  ${AGENT_PANEL_DIR}/AgentToolConfirmRow.qml
  ${AGENT_PANEL_DIR}/AgentProviderImageGallery.qml
  ${AGENT_PANEL_DIR}/AgentProviderWebResults.qml
  ${AGENT_PANEL_DIR}/AgentWorkProcessCard.qml
  ${AGENT_PANEL_DIR}/AgentReadToolGroupCard.qml
  ${AGENT_PANEL_DIR}/AgentProcessReasoningSummary.qml
  ${AGENT_PANEL_DIR}/AgentWorkTimerLabel.qml
  ${AGENT_PANEL_DIR}/AgentThinkingShimmerText.qml
  ${AGENT_PANEL_DIR}/AgentVoiceReactiveStrands.qml
  ${AGENT_PANEL_DIR}/AgentActivityStrands.qml
  ${AGENT_PANEL_DIR}/AgentMountGlide.qml
  ${AGENT_PANEL_DIR}/AgentComposer.qml
  ${AGENT_PANEL_DIR}/AgentAttachmentChip.qml
  ${AGENT_PANEL_DIR}/AgentComposerAddMenu.qml
  ${AGENT_PANEL_DIR}/AgentComposerSendButton.qml
  ${AGENT_PANEL_DIR}/AgentContextRing.qml
  ${AGENT_PANEL_DIR}/AgentReasoningSetting.qml
  ${AGENT_PANEL_DIR}/AgentReasoningPopover.qml
  ${AGENT_PANEL_DIR}/AgentReasoningTrack.qml
  ${AGENT_PANEL_DIR}/AgentSettingsDialog.qml
  ${AGENT_PANEL_DIR}/AgentThreadHeader.qml
  ${AGENT_PANEL_DIR}/AgentFindBar.qml
  ${AGENT_PANEL_DIR}/AgentEmptyState.qml
  ${AGENT_PANEL_DIR}/AgentApprovalCard.qml
  ${AGENT_PANEL_DIR}/AgentQuestionCard.qml
  ${AGENT_PANEL_DIR}/AgentTodoStrip.qml
  ${AGENT_PANEL_DIR}/AgentBackgroundTaskStrip.qml
  ${AGENT_PANEL_DIR}/AgentRailGrip.qml
  ${AGENT_PANEL_DIR}/AgentRailDragGrip.qml
  ${AGENT_PANEL_DIR}/AgentPanelRail.qml
  ${AGENT_PANEL_DIR}/AgentConversationCard.qml
  ${AGENT_PANEL_DIR}/AgentWorkspacePicker.qml
  ${AGENT_PANEL_DIR}/AgentWorkspaceWarning.qml
  ${AGENT_PANEL_DIR}/AgentEmbeddedSurfaceView.qml
  ${AGENT_PANEL_DIR}/AgentFirmwareCard.qml
  ${AGENT_PANEL_DIR}/AgentFirmwareRecordCard.qml
  ${AGENT_PANEL_DIR}/AgentStrandsOrbitBorder.qml
  ${AGENT_PANEL_DIR}/AgentFlashSuccessCelebration.qml
  ${AGENT_PANEL_DIR}/AgentWorkspaceCard.qml
  ${AGENT_PANEL_DIR}/AgentStrandsFlight.qml
  ${AGENT_PANEL_DIR}/AgentStrandsMorphFlight.qml
  ${AGENT_PANEL_DIR}/AgentThreadSettleWait.qml
  ${AGENT_PANEL_DIR}/AgentFlashSpotlight.qml
)
# PocketSphinx's C headers define plain macros (TRUE, FALSE, E_INFO ...): that file
# compiles on its own.
set_source_files_properties(${AGENT_PANEL_DIR}/pocketsphinx_speech_recognizer.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
