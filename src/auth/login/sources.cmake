# The sign-in screen and its controller.
orvex_area_sources(auth
  SOURCES
    auth/login/auth_mode.h
    auth/login/auth_display_message.h auth/login/auth_display_message.cpp
    auth/login/auth_form_rules.h auth/login/auth_form_rules.cpp
    auth/login/orvex_login_controller.h auth/login/orvex_login_controller.cpp
  QML_FILES
    auth/login/OrvexLoginScreen.qml
    auth/login/LoginBackground.qml
    auth/login/LoginEntrance.qml
    auth/login/HalftoneWaves.qml
    auth/login/LoginField.qml
    auth/login/LoginOAuthButton.qml
    auth/login/LoginPrimaryButton.qml
    auth/login/LoginShowcasePanel.qml
    auth/login/LoginFormPage.qml
)
# Pictures of the sign-in screen, under :/OrvexDeck/assets/images/.
foreach(picture login_background.webp google_mark.svg)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/assets/images/${picture}
    PROPERTIES QT_RESOURCE_ALIAS assets/images/${picture})
  orvex_area_sources(auth RESOURCES ${PROJECT_SOURCE_DIR}/assets/images/${picture})
endforeach()
