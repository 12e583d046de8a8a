import QtQuick
import OrvexDeck

// The form's main button, drawn inverted to the theme: near-black with a white label in
// the light theme, white with a near-black label in the dark one. While `running` its
// label is empty, it is disabled and an 18 spinner in the label's colour turns in its
// middle.
OrvexActionButton {
    id: button

    property string text
    property bool running: false
    property var onSubmit: null

    readonly property bool dark: OrvexTheme.dark

    label: running ? "" : text
    onPressed: running ? null : onSubmit
    minHeight: 48
    role: OrvexActionRole.Primary
    appearance: OrvexActionAppearance.Filled
    foregroundColor: dark ? "#171717" : "#FFFFFF"
    disabledForegroundColor: dark ? "#171717" : "#FFFFFF"
    backgroundColor: dark ? "#FFFFFF" : "#171717"
    hoverBackgroundColor: dark ? "#E6E6E6" : "#262626"
    pressedBackgroundColor: dark ? "#D9D9D9" : "#303030"
    textStyle: OrvexTextStyles.style(15, Font.DemiBold)

    OrvexSpinner {
        anchors.centerIn: parent
        size: 18
        visible: button.running
        color: button.foregroundColor
    }
}
