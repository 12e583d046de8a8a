# The Code panel: its frame, layouts, explorer, toolbars, search, import entry points and
# terminal area around the editor column.
orvex_area_sources(code SOURCES
  code/views/panel/code_workspace_panel_state.cpp code/views/panel/code_workspace_panel_state.h
)
orvex_area_sources(code QML_FILES
  code/views/panel/CodeWorkspacePanel.qml
  code/views/panel/CodeWorkspaceLayouts.qml
  code/views/panel/CodeExplorer.qml
  code/views/panel/CodeExplorerRow.qml
  code/views/panel/CodeSearchResults.qml
  code/views/panel/CodeWorkspaceToolbar.qml
  code/views/panel/CodeTerminalToolbar.qml
  code/views/panel/CodeTerminalArea.qml
  code/views/panel/CodeToolbarButton.qml
  code/views/panel/CodeInlineStatus.qml
  code/views/panel/CodeStatusView.qml
  code/views/panel/CodeConnectionBadge.qml
  code/views/panel/CodeDropOverlay.qml
  code/views/panel/CodeEntryActions.qml
)
