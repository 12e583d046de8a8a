# The workbench shell, the workbench controls and the anchor menu.
orvex_area_sources(ui
  SOURCES
    ui/workbench/orvex_deck_primary_tab.h
    ui/workbench/workbench_pill_variant.h
    ui/workbench/orvex_anchor_menu_geometry.h ui/workbench/orvex_anchor_menu_geometry.cpp
  QML_FILES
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
