# The SSH terminal: the emulator over libvterm, its view, the session and the tabs.
orvex_area_sources(workbench
  SOURCES
    workbench/terminal/terminal_cell.h
    workbench/terminal/utf8_boundary.h
    workbench/terminal/terminal_scrollback.h workbench/terminal/terminal_scrollback.cpp
    workbench/terminal/terminal_key_stroke.h workbench/terminal/terminal_key_stroke.cpp
    workbench/terminal/terminal_emulator.h workbench/terminal/terminal_emulator.cpp
    workbench/terminal/terminal_output_feeder.h workbench/terminal/terminal_output_feeder.cpp
    workbench/terminal/terminal_locale_environment.h workbench/terminal/terminal_locale_environment.cpp
    workbench/terminal/terminal_controller.h workbench/terminal/terminal_controller.cpp
    workbench/terminal/terminal_theme.h workbench/terminal/terminal_theme.cpp
    workbench/terminal/terminal_view.h workbench/terminal/terminal_view.cpp
    workbench/terminal/ssh_terminal_stage.h
    workbench/terminal/ssh_terminal_session.h workbench/terminal/ssh_terminal_session.cpp
    workbench/terminal/ssh_terminal_workspace.h workbench/terminal/ssh_terminal_workspace.cpp
  QML_FILES
    workbench/terminal/SshTerminalView.qml
)
