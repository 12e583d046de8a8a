# The application root: the entry point, the root state and the root view.
orvex_add_area(app USES common network host_channels ui device_setup updates auth embedded agent mobile
  embedded/experience products brevian halvek dovrel hub)
orvex_area_sources(app
  SOURCES
    app/orvex_deck_app_state.h app/orvex_deck_app_state.cpp
    app/orvex_root_view.h app/orvex_root_view.cpp
    app/orvex_app.h app/orvex_app.cpp
    app/orvex_product_families.h app/orvex_product_families.cpp
    app/qt_chinese_translations.h app/qt_chinese_translations.cpp
  QML_FILES
    app/OrvexDeckApp.qml
    app/BootstrapLoading.qml
    app/OrvexDeckHub.qml
)
