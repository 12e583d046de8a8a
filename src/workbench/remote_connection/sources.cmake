# The default workbench panel switching between terminal, remote desktop and file transfer.
orvex_area_sources(workbench QML_FILES
  workbench/remote_connection/RemoteConnectionPanel.qml
)
