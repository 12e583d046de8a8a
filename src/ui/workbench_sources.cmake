# The workbench shell, the workbench controls and the anchor menu (their C++ beside the
# other ui/ headers, so the include folders stay as they are).
list(APPEND APP_SOURCES
  ui/orvex_deck_primary_tab.h
  ui/workbench_pill_variant.h
  ui/orvex_anchor_menu_geometry.h ui/orvex_anchor_menu_geometry.cpp
)
list(APPEND APP_QML_FILES
  ui/workbench/OrvexHandedInView.qml
  ui/workbench/OrvexMenuAction.qml
  ui/workbench/OrvexAnchorMenu.qml
  ui/workbench/WorkbenchHoverable.qml
  ui/workbench/WorkbenchToggle.qml
  ui/workbench/WorkbenchSegmentedSlider.qml
  ui/workbench/WorkbenchListRow.qml
  ui/workbench/WorkbenchGroupedList.qml
  ui/workbench/WorkbenchPillButton.qml
  ui/workbench/WorkbenchSectionHeader.qml
  ui/workbench/WorkbenchPanel.qml
  ui/workbench/WorkbenchPortals.qml
  ui/workbench/OrvexDeckPrimaryTabs.qml
  ui/workbench/WorkbenchProductCard.qml
  ui/workbench/WorkbenchThemeModeButton.qml
  ui/workbench/WorkbenchAccountFooter.qml
  ui/workbench/WorkbenchShell.qml
)
