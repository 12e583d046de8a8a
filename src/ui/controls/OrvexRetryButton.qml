import QtQuick
import OrvexDeck

// The "重试" button: a plain primary action button. `color` replaces its foreground.
OrvexActionButton {
    label: "重试"
    role: OrvexActionRole.Primary
    appearance: OrvexActionAppearance.Plain
    busy: false
    minHeight: 32
    minWidth: 0
    horizontalInset: 12
    borderRadius: 7
    textStyle: OrvexTextStyles.style(13, Font.Medium, 0)
    property var color: null
    foregroundColor: color
}
