import QtQuick
import OrvexDeck

// The screen's filled button; without an action it is disabled.
OrvexActionButton {
    property bool destructive: false

    role: destructive ? OrvexActionRole.Destructive : OrvexActionRole.Primary
    appearance: OrvexActionAppearance.Filled
    minHeight: 32
    iconPosition: OrvexButtonIconPosition.Leading
}
