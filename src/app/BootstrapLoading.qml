import QtQuick
import OrvexDeck

// Shown while the stored login is being checked: a black page with the login
// background and a centred spinner.
Rectangle {
    color: "black"

    LoginBackground {
        anchors.fill: parent
    }

    OrvexSpinner {
        objectName: "bootstrapSpinner"
        anchors.centerIn: parent
        size: 28
        strokeWidth: 2.6
    }
}
