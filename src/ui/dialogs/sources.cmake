# Dialogs: the card, its actions and title badge, the two ready-made dialogs, and what
# the file pickers share.
orvex_area_sources(ui
  SOURCES
    ui/dialogs/orvex_file_dialogs.h ui/dialogs/orvex_file_dialogs.cpp
  QML_FILES
    ui/dialogs/OrvexDialog.qml
    ui/dialogs/OrvexDialogAction.qml
    ui/dialogs/OrvexDialogTitleIcon.qml
    ui/dialogs/OrvexConfirmDialog.qml
    ui/dialogs/OrvexTextPromptDialog.qml
)
