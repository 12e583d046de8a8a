# The LeRobot experience: the chooser, the screen's state with the engine services it
# owns, the start-up, recovery and runtime gates, the workflow steps and sections, the
# configuration dashboard, the pairing and ports steps, the task execution with its
# failure recovery, and the screen's shared controls.
orvex_add_area(lerobot/experience USES common ui media device_tools/serial runtime lerobot)
orvex_area_sources(lerobot/experience
  SOURCES
    lerobot/experience/lerobot_workflow_steps.h lerobot/experience/lerobot_workflow_steps.cpp
    lerobot/experience/lerobot_profile_save_rules.h lerobot/experience/lerobot_profile_save_rules.cpp
    lerobot/experience/lerobot_teleoperation_checks.h
    lerobot/experience/lerobot_configuration_overview.h lerobot/experience/lerobot_configuration_overview.cpp
    lerobot/experience/lerobot_runtime_gate_view.h lerobot/experience/lerobot_runtime_gate_view.cpp
    lerobot/experience/lerobot_runtime_sources.h lerobot/experience/lerobot_runtime_sources.cpp
    lerobot/experience/lerobot_runtime_gate.h lerobot/experience/lerobot_runtime_gate.cpp
    lerobot/experience/lerobot_experience_services.h lerobot/experience/lerobot_experience_services.cpp
    lerobot/experience/lerobot_failure_invalidation.h lerobot/experience/lerobot_failure_invalidation.cpp
    lerobot/experience/lerobot_ports_step_view.h lerobot/experience/lerobot_ports_step_view.cpp
    lerobot/experience/lerobot_task_log_model.h lerobot/experience/lerobot_task_log_model.cpp
    lerobot/experience/lerobot_task_execution.h lerobot/experience/lerobot_task_execution.cpp
    lerobot/experience/lerobot_safety_dialogs.h lerobot/experience/lerobot_safety_dialogs.cpp
    lerobot/experience/lerobot_safety_confirmation.h lerobot/experience/lerobot_safety_confirmation.cpp
    lerobot/experience/lerobot_command_step_view.h lerobot/experience/lerobot_command_step_view.cpp
    lerobot/experience/lerobot_motor_step.h lerobot/experience/lerobot_motor_step.cpp
    lerobot/experience/lerobot_calibration_step.h lerobot/experience/lerobot_calibration_step.cpp
    lerobot/experience/lerobot_teleoperation_step.h lerobot/experience/lerobot_teleoperation_step.cpp
    lerobot/experience/lerobot_arm_steps.h lerobot/experience/lerobot_arm_steps.cpp
    lerobot/experience/lerobot_step_formats.h lerobot/experience/lerobot_step_formats.cpp
    lerobot/experience/lerobot_storage_check.h lerobot/experience/lerobot_storage_check.cpp
    lerobot/experience/lerobot_dataset_verification.h lerobot/experience/lerobot_dataset_verification.cpp
    lerobot/experience/lerobot_record_readiness.h lerobot/experience/lerobot_record_readiness.cpp
    lerobot/experience/lerobot_record_step.h lerobot/experience/lerobot_record_step.cpp
    lerobot/experience/lerobot_training_outputs.h lerobot/experience/lerobot_training_outputs.cpp
    lerobot/experience/lerobot_train_step.h lerobot/experience/lerobot_train_step.cpp
    lerobot/experience/lerobot_evaluate_step.h lerobot/experience/lerobot_evaluate_step.cpp
    lerobot/experience/lerobot_hub_login.h lerobot/experience/lerobot_hub_login.cpp
    lerobot/experience/lerobot_task_presets.h lerobot/experience/lerobot_task_presets.cpp
    lerobot/experience/lerobot_hub_recovery.h lerobot/experience/lerobot_hub_recovery.cpp
    lerobot/experience/lerobot_hub_repository_rule.h lerobot/experience/lerobot_hub_repository_rule.cpp
    lerobot/experience/lerobot_hub_status.h lerobot/experience/lerobot_hub_status.cpp
    lerobot/experience/lerobot_dataset_step_view.h lerobot/experience/lerobot_dataset_step_view.cpp
    lerobot/experience/lerobot_dataset_step.h lerobot/experience/lerobot_dataset_step.cpp
    lerobot/experience/lerobot_replay_range.h lerobot/experience/lerobot_replay_range.cpp
    lerobot/experience/lerobot_camera_step_view.h lerobot/experience/lerobot_camera_step_view.cpp
    lerobot/experience/lerobot_camera_step_state.h lerobot/experience/lerobot_camera_step_state.cpp
    lerobot/experience/lerobot_preview_frame_buffer.h lerobot/experience/lerobot_preview_frame_buffer.cpp
    lerobot/experience/lerobot_camera_preview_process.h lerobot/experience/lerobot_camera_preview_process.cpp
    lerobot/experience/lerobot_episode_preview_process.h lerobot/experience/lerobot_episode_preview_process.cpp
    lerobot/experience/lerobot_episode_preview_format.h lerobot/experience/lerobot_episode_preview_format.cpp
    lerobot/experience/lerobot_preview_process_launch.h lerobot/experience/lerobot_preview_process_launch.cpp
    lerobot/experience/lerobot_frame_item.h lerobot/experience/lerobot_frame_item.cpp
    lerobot/experience/lerobot_camera_frame.h lerobot/experience/lerobot_camera_frame.cpp
    lerobot/experience/lerobot_episode_frame.h lerobot/experience/lerobot_episode_frame.cpp
    lerobot/experience/lerobot_open_camera_preview.h
    lerobot/experience/lerobot_experience_state.h lerobot/experience/lerobot_experience_state.cpp
  QML_FILES
    lerobot/experience/views/LeRobotGlyph.qml
    lerobot/experience/views/LeRobotPrimaryActionButton.qml
    lerobot/experience/views/LeRobotSecondaryActionButton.qml
    lerobot/experience/views/LeRobotLinkButton.qml
    lerobot/experience/views/LeRobotStatusBlock.qml
    lerobot/experience/views/LeRobotWorkbenchCard.qml
    lerobot/experience/views/LeRobotSmallStatusBadge.qml
    lerobot/experience/views/LeRobotWorkbenchPage.qml
    lerobot/experience/views/LeRobotStepCanvas.qml
    lerobot/experience/views/LeRobotGuideCard.qml
    lerobot/experience/views/LeRobotStartupGate.qml
    lerobot/experience/views/LeRobotProfileLoadRecoveryGate.qml
    lerobot/experience/views/LeRobotRuntimeDownloadGate.qml
    lerobot/experience/views/LeRobotConfigTaskCard.qml
    lerobot/experience/views/LeRobotConfigurationProgressCard.qml
    lerobot/experience/views/LeRobotConfigurationDashboard.qml
    lerobot/experience/views/LeRobotConfigurationDetailPage.qml
    lerobot/experience/views/LeRobotConnectionGuideBody.qml
    lerobot/experience/views/LeRobotConnectionGuideDialog.qml
    lerobot/experience/views/LeRobotProductPairingStep.qml
    lerobot/experience/views/LeRobotTaskFeedback.qml
    lerobot/experience/views/LeRobotPermissionRecoveryCard.qml
    lerobot/experience/views/LeRobotAdvancedSettingsSection.qml
    lerobot/experience/views/LeRobotProfileTextField.qml
    lerobot/experience/views/LeRobotPortsStep.qml
    lerobot/experience/views/LeRobotCameraPreview.qml
    lerobot/experience/views/LeRobotCameraPreviewTile.qml
    lerobot/experience/views/LeRobotCameraRolePill.qml
    lerobot/experience/views/LeRobotCameraDeviceCard.qml
    lerobot/experience/views/LeRobotCameraStep.qml
    lerobot/experience/views/LeRobotSoArmPresentation.qml
    lerobot/experience/views/LeRobotProductChoiceCard.qml
    lerobot/experience/views/LeRobotProductSelectionPanel.qml
    lerobot/experience/views/LeRobotExperienceScreen.qml
    lerobot/experience/views/LeRobotNumberField.qml
    lerobot/experience/views/LeRobotSafetyConfirmationDialog.qml
    lerobot/experience/views/LeRobotCommandStep.qml
    lerobot/experience/views/LeRobotMotorStep.qml
    lerobot/experience/views/LeRobotCalibrationGuidePanel.qml
    lerobot/experience/views/LeRobotJointLimitsPanel.qml
    lerobot/experience/views/LeRobotCalibrationStep.qml
    lerobot/experience/views/LeRobotMotionSafetyNotice.qml
    lerobot/experience/views/LeRobotTeleoperationGuidePanel.qml
    lerobot/experience/views/LeRobotTeleoperationStep.qml
    lerobot/experience/views/LeRobotArmStepViews.qml
    lerobot/experience/views/LeRobotInlineChoiceGroup.qml
    lerobot/experience/views/LeRobotTaskBubble.qml
    lerobot/experience/views/LeRobotTaskPresetEditor.qml
    lerobot/experience/views/LeRobotEnumDropdown.qml
    lerobot/experience/views/LeRobotRecordStep.qml
    lerobot/experience/views/LeRobotRecordCameraMonitor.qml
    lerobot/experience/views/LeRobotRecordSidePanel.qml
    lerobot/experience/views/LeRobotHubLoginDialog.qml
    lerobot/experience/views/LeRobotRecordPage.qml
    lerobot/experience/views/LeRobotResponsiveWorkbenchSplit.qml
    lerobot/experience/views/LeRobotHubLoginOpener.qml
    lerobot/experience/views/LeRobotHubStatusRow.qml
    lerobot/experience/views/LeRobotDatasetPicker.qml
    lerobot/experience/views/LeRobotRunMetric.qml
    lerobot/experience/views/LeRobotDatasetMetric.qml
    lerobot/experience/views/LeRobotDatasetListCard.qml
    lerobot/experience/views/LeRobotDatasetPage.qml
    lerobot/experience/views/LeRobotEpisodePreviewImage.qml
    lerobot/experience/views/LeRobotEpisodeJointValues.qml
    lerobot/experience/views/LeRobotEpisodePreviewDialog.qml
    lerobot/experience/views/LeRobotHubRecoveryCard.qml
    lerobot/experience/views/LeRobotTrainPage.qml
    lerobot/experience/views/LeRobotTrainStep.qml
    lerobot/experience/views/LeRobotTrainingMemoryRecoveryCard.qml
    lerobot/experience/views/LeRobotTrainingRecoveryNotice.qml
    lerobot/experience/views/LeRobotDatasetStep.qml
    lerobot/experience/views/LeRobotManagedAssetPreparationDialog.qml
    lerobot/experience/views/LeRobotEvaluateStep.qml
    lerobot/experience/views/LeRobotRunPage.qml
)
# Pictures of the arms and the bus chain (tools/make_product_pictures.py) and the series
# picture the cards and the sidebar show: :/OrvexDeck/assets/images/...
set(LEROBOT_PICTURES
  ${PROJECT_SOURCE_DIR}/assets/images/product_series/lerobot_vla.webp
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_leader.webp
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_follower.webp
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_bus_chain.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_connection_overview.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_motor_ids.png
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_calibration_follower.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_calibration_leader.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_teleoperation_demo.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_camera_follower_mount.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_camera_layout.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_record_start.jpg
  ${PROJECT_SOURCE_DIR}/assets/images/lerobot/soarm101/so101_record_place.jpg)
foreach(picture IN LISTS LEROBOT_PICTURES)
  file(RELATIVE_PATH picture_alias ${PROJECT_SOURCE_DIR} ${picture})
  set_source_files_properties(${picture} PROPERTIES QT_RESOURCE_ALIAS ${picture_alias})
endforeach()
orvex_area_sources(lerobot/experience RESOURCES ${LEROBOT_PICTURES})
