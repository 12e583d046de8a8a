# Pop-up menus and the controls that open them.
orvex_area_sources(ui
  SOURCES
    ui/menus/orvex_menu_entry.h ui/menus/orvex_menu_entry.cpp
    ui/menus/orvex_menu_placement.h ui/menus/orvex_menu_placement.cpp
  QML_FILES
    ui/menus/OrvexMenuPage.qml
    ui/menus/OrvexMenuSurface.qml
    ui/menus/OrvexMenuRow.qml
    ui/menus/OrvexMenuHeader.qml
    ui/menus/OrvexMenuButton.qml
    ui/menus/OrvexCompactMenuButton.qml
    ui/menus/OrvexSelect.qml
)
