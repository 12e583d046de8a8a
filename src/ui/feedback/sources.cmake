# Toasts.
orvex_area_sources(ui
  SOURCES ui/feedback/orvex_toasts.h ui/feedback/orvex_toasts.cpp
  QML_FILES ui/feedback/OrvexToastView.qml
)
