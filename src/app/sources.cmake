list(APPEND APP_SOURCES
  app/method_channel.h app/method_channel.cpp
  app/orvex_window_facility.h
  app/orvex_window_manager.h app/orvex_window_manager.cpp
  app/orvex_deck_app_state.h app/orvex_deck_app_state.cpp
  app/orvex_root_view.h app/orvex_root_view.cpp
  app/orvex_app.h app/orvex_app.cpp
  app/render_heap_tuning.h app/render_heap_tuning.cpp
)
list(APPEND APP_QML_FILES
  app/OrvexDeckApp.qml
  app/BootstrapLoading.qml
  hub/JetsonExperienceScreen.qml
  mobile/OrvexMobileApp.qml
)
