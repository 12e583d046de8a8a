import QtQuick
import OrvexDeck

// What the resources tab shows without a catalogue: a book, the message and "重新获取"
// (a plain iOS button, or a text button with a refresh icon), which calls `onRetry`.
Item {
    id: unavailable

    property bool isIOS: false
    property string message
    property var onRetry: null

    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 320)
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 30
            text: OrvexIcons.glyph(0xE05E) // book
            color: unavailable.secondary
        }
        Text {
            objectName: "mobile-resources-unavailable-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: unavailable.message
            font.pixelSize: 14
            color: unavailable.secondary
        }
        OrvexTapTarget {
            objectName: "mobile-resources-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: retryRow.implicitWidth + 24
            implicitHeight: 40
            semanticLabel: "重新获取"
            pressedScale: 1
            pointerExitCancelsPress: true
            onTap: unavailable.onRetry
            Row {
                id: retryRow
                anchors.centerIn: parent
                spacing: 6
                opacity: parent.pressed ? (unavailable.isIOS ? 0.4 : 0.7) : 1
                Text {
                    visible: !unavailable.isIOS
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(0xE145)
                    color: MobileTheme.material.scheme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "重新获取"
                    font.pixelSize: unavailable.isIOS ? 16 : 14
                    font.weight: Font.Medium
                    color: unavailable.isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.primary
                }
            }
        }
    }
}
