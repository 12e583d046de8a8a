# Toasts (and, later, dialogs).
list(APPEND APP_SOURCES
  ui/feedback/orvex_toasts.h ui/feedback/orvex_toasts.cpp
)
list(APPEND APP_QML_FILES
  ui/feedback/OrvexToastView.qml
)
