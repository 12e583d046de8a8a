# Page motion and transitions.
list(APPEND APP_SOURCES
  ui/orvex_fade_stack_controller.h ui/orvex_fade_stack_controller.cpp
)
list(APPEND APP_QML_FILES
  ui/OrvexFadeIndexedStack.qml
  ui/OrvexFadePageRoute.qml
)
