import QtQuick
import OrvexDeck

// The screen's outlined button, with an optional leading glyph.
OrvexActionButton {
    property bool destructive: false

    role: destructive ? OrvexActionRole.Destructive : OrvexActionRole.Secondary
    appearance: OrvexActionAppearance.Outlined
    minHeight: 32
    iconPosition: OrvexButtonIconPosition.Leading
}
