# The device hub (the home screen after sign-in).
orvex_area_sources(hub QML_FILES
  hub/JetsonExperienceScreen.qml
)
