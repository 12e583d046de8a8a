import QtQuick
import OrvexDeck

// Marks a simulated device; cards place it near their top right corner.
Rectangle {
    readonly property var _colors: OrvexTheme.colors

    objectName: "device-sim-badge"
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 6
    color: Qt.rgba(_colors.accent.r, _colors.accent.g, _colors.accent.b, 0.16)
    border.width: 1
    border.color: Qt.rgba(_colors.accent.r, _colors.accent.g, _colors.accent.b, 0.40)

    Text {
        id: label
        anchors.centerIn: parent
        text: "仿真"
        font: OrvexTextStyles.style(11, Font.DemiBold).font
        color: parent._colors.accent
    }
}
