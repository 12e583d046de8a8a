import QtQuick
import OrvexDeck

// A footer button: the filled step onwards (primary) or the outlined way back; disabled
// by having no action. Never shown busy.
OrvexWizardNavButton {
    property bool actionEnabled: true
    property var action: null
    property bool primary: false

    forward: primary
    onPressed: actionEnabled && typeof action === "function" ? action : null
}
