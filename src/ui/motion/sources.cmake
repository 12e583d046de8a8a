# Page motion and transitions.
orvex_area_sources(ui
  SOURCES
    ui/motion/orvex_page_motion.h ui/motion/orvex_page_motion.cpp
    ui/motion/orvex_fade_stack_controller.h ui/motion/orvex_fade_stack_controller.cpp
  QML_FILES
    ui/motion/OrvexFadeIndexedStack.qml
    ui/motion/OrvexFadePageRoute.qml
    ui/motion/OrvexFadePageSwitcher.qml
)
