# The UI kit's controls: the shared interaction model, buttons, choice controls,
# progress and status, shadows and tool tips, brand marks.
orvex_area_sources(ui
  SOURCES
    ui/controls/orvex_enum_text.h
    ui/controls/orvex_toast_tone.h
    ui/controls/orvex_action_button_style.h
    ui/controls/orvex_focus_highlight.h ui/controls/orvex_focus_highlight.cpp
    ui/controls/orvex_slider_math.h ui/controls/orvex_slider_math.cpp
    ui/controls/orvex_progress_math.h ui/controls/orvex_progress_math.cpp
    ui/controls/orvex_text_styles.h ui/controls/orvex_text_styles.cpp
    ui/controls/orvex_arc_geometry.h ui/controls/orvex_arc_geometry.cpp
    ui/controls/orvex_arc_item.h ui/controls/orvex_arc_item.cpp
    ui/controls/orvex_content_box.h ui/controls/orvex_content_box.cpp
  QML_FILES
    ui/controls/OrvexTapTarget.qml
    ui/controls/OrvexActionButton.qml
    ui/controls/OrvexIconButton.qml
    ui/controls/OrvexRetryButton.qml
    ui/controls/OrvexWizardNavButton.qml
    ui/controls/OrvexSpinner.qml
    ui/controls/OrvexCheckbox.qml
    ui/controls/OrvexSlider.qml
    ui/controls/OrvexSegmentedControl.qml
    ui/controls/OrvexListRow.qml
    ui/controls/OrvexProgressBar.qml
    ui/controls/OrvexStatusMessageArea.qml
    ui/controls/OrvexEmptyState.qml
    ui/controls/OrvexLogoMark.qml
    ui/controls/OrvexAtomMark.qml
    ui/controls/OrvexBoxShadow.qml
    ui/controls/OrvexToolTip.qml
)
