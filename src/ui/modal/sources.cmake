# The modal host that dialogs and menus share, and its scrim.
orvex_area_sources(ui
  SOURCES
    ui/modal/orvex_modal_route.h ui/modal/orvex_modal_route.cpp
    ui/modal/orvex_modal_host.h ui/modal/orvex_modal_host.cpp
  QML_FILES
    ui/modal/OrvexModalRouteView.qml
    ui/modal/OrvexModalScrim.qml
)
