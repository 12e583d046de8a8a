# Pop-up menus and the controls that open them; dialogs and menus share the modal host.
list(APPEND APP_SOURCES
  ui/menus/orvex_menu_entry.h ui/menus/orvex_menu_entry.cpp
  ui/menus/orvex_menu_placement.h ui/menus/orvex_menu_placement.cpp
  ui/modal/orvex_modal_route.h ui/modal/orvex_modal_route.cpp
  ui/modal/orvex_modal_host.h ui/modal/orvex_modal_host.cpp
)
list(APPEND APP_QML_FILES
  ui/modal/OrvexModalRouteView.qml
  ui/modal/OrvexModalScrim.qml
  ui/controls/OrvexBoxShadow.qml
  ui/controls/OrvexToolTip.qml
  ui/menus/OrvexMenuPage.qml
  ui/menus/OrvexMenuSurface.qml
  ui/menus/OrvexMenuRow.qml
  ui/menus/OrvexMenuHeader.qml
  ui/menus/OrvexMenuButton.qml
  ui/menus/OrvexCompactMenuButton.qml
  ui/menus/OrvexSelect.qml
)
