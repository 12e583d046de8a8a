import QtQuick
import OrvexDeck

// The status line of a device that answers: a green dot and "在线".
Row {
    objectName: "device-online-status"
    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: "#FF34C759"
    }
    Text {
        text: "在线"
        font: OrvexTextStyles.style(12, Font.Medium).font
        color: OrvexTheme.colors.accent
    }
}
