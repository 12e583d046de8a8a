# Dialogs: the card, its actions and title badge, and the two ready-made dialogs.
orvex_area_sources(ui QML_FILES
  ui/dialogs/OrvexDialog.qml
  ui/dialogs/OrvexDialogAction.qml
  ui/dialogs/OrvexDialogTitleIcon.qml
  ui/dialogs/OrvexConfirmDialog.qml
  ui/dialogs/OrvexTextPromptDialog.qml
)
