import QtQuick

// A short label in the accent on a faint accent background.
Rectangle {
    id: pill

    property string label
    property color tint: "#F89232"

    implicitWidth: text.implicitWidth + 14
    implicitHeight: text.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(pill.tint.r, pill.tint.g, pill.tint.b, 0.14)

    Text {
        id: text
        anchors.centerIn: parent
        text: pill.label
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: pill.tint
    }
}
