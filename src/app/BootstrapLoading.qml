import QtQuick
import OrvexDeck

// Shown while the stored login is being checked: a black page with a centred spinner.
Rectangle {
    color: "black"

    OrvexSpinner {
        objectName: "bootstrapSpinner"
        anchors.centerIn: parent
        size: 28
        strokeWidth: 2.6
    }
}
