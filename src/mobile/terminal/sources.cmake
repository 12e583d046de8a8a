# The workspace's terminal section: the workbench's terminal session with the phone's
# options, and its panel.
orvex_area_sources(mobile
  SOURCES
    mobile/terminal/mobile_ssh_terminal.h mobile/terminal/mobile_ssh_terminal.cpp
  QML_FILES
    mobile/terminal/MobileSshTerminalPanel.qml
)
