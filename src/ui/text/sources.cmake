# Text inputs: the labelled field, the code editor surface, the dissolving search box.
orvex_area_sources(ui
  SOURCES
    ui/text/orvex_text_editing_controller.h ui/text/orvex_text_editing_controller.cpp
    ui/text/orvex_text_input_rules.h ui/text/orvex_text_input_rules.cpp
    ui/text/orvex_dissolve_timeline.h ui/text/orvex_dissolve_timeline.cpp
    ui/text/orvex_search_streaks.h ui/text/orvex_search_streaks.cpp
    ui/text/orvex_outside_press_watcher.h ui/text/orvex_outside_press_watcher.cpp
    ui/text/orvex_document_line_height.h ui/text/orvex_document_line_height.cpp
  QML_FILES
    ui/text/OrvexTextInputSync.qml
    ui/text/OrvexTextCursor.qml
    ui/text/OrvexTextField.qml
    ui/text/OrvexCodeEditorField.qml
    ui/text/OrvexDissolveSearchField.qml
)
