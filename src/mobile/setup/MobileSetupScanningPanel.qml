import QtQuick
import OrvexDeck

// A spinner above "正在扫描局域网…".
Column {
    id: panel

    property bool isIOS: false

    objectName: "mobile-setup-scanning"
    spacing: 12

    MobileSetupColors { id: colors; isIOS: panel.isIOS }

    MobileActivityIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        isIOS: panel.isIOS
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "正在扫描局域网…"
        font.pixelSize: 15
        color: colors.secondaryText
    }
}
