import QtQuick
import OrvexDeck

// Stand-in for the phone and tablet layout until it lands.
Rectangle {
    property var appState
    objectName: "orvex-mobile-app"
    color: OrvexTheme.colors.background

    Text {
        anchors.centerIn: parent
        text: "OrvexDeck 移动版"
        color: OrvexTheme.colors.textPrimary
        font.pixelSize: 20
    }
}
