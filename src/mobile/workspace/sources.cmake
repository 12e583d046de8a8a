# The page of a connected device: its state and tools (one SSH connection), the section
# list every section joins through, the selector and the overview.
orvex_area_sources(mobile
  SOURCES
    mobile/workspace/mobile_workspace_sections.h mobile/workspace/mobile_workspace_sections.cpp
    mobile/workspace/mobile_workspace_product_controller.h mobile/workspace/mobile_workspace_product_controller.cpp
    mobile/workspace/mobile_device_workspace.h mobile/workspace/mobile_device_workspace.cpp
  QML_FILES
    mobile/workspace/MobileDeviceWorkspacePage.qml
    mobile/workspace/MobileWorkspaceSelector.qml
    mobile/workspace/MobileWorkspaceSurface.qml
    mobile/workspace/MobileWorkspaceInfoRow.qml
    mobile/workspace/MobileDeviceOverviewPanel.qml
    mobile/workspace/MobileWorkspaceStatus.qml
)
