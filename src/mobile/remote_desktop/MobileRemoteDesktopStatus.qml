import QtQuick
import OrvexDeck

// A status face of the remote desktop section, centred and at most 360 wide: a spinner
// while busy, else the desktop icon; the text; and "重试" when a retry action is given.
Item {
    id: status

    property bool isIOS: false
    property bool busy: false
    property string message
    property var onRetry: null

    readonly property bool canRetry: typeof status.onRetry === "function"
    readonly property color secondaryText: status.isIOS ? MobileTheme.ios.secondaryLabel
                                                        : MobileTheme.material.scheme.onSurfaceVariant

    Column {
        anchors.centerIn: parent
        width: Math.min(360, Math.max(0, status.width - 32))

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: status.busy ? (status.isIOS ? 26 : 24) : 28
            MobileActivityIndicator {
                objectName: "mobile-remote-status-spinner"
                anchors.centerIn: parent
                visible: status.busy
                isIOS: status.isIOS
                width: status.isIOS ? 26 : 24
                height: width
                strokeWidth: 2.4
            }
            Text {
                anchors.centerIn: parent
                visible: !status.busy
                font.family: OrvexIcons.family
                font.pixelSize: 28
                text: OrvexIcons.glyph(0xE11D) // monitor
                color: status.secondaryText
            }
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "mobile-remote-status-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.message
            font.pixelSize: 15
            lineHeight: 1.45
            color: status.secondaryText
        }
        Item { visible: status.canRetry; width: 1; height: 16 }
        OrvexTapTarget {
            id: retryButton
            objectName: "mobile-remote-status-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: status.canRetry
            implicitWidth: retryRow.implicitWidth + 40
            implicitHeight: status.isIOS ? 44 : 40
            borderRadius: status.isIOS ? 12 : 20
            semanticLabel: "重试"
            pointerExitCancelsPress: true
            onTap: status.canRetry ? () => status.onRetry() : null

            Rectangle {
                anchors.fill: parent
                radius: retryButton.borderRadius
                color: status.isIOS ? MobileTheme.ios.systemBlue : MobileTheme.material.scheme.primary
                opacity: retryButton.pressed ? 0.85 : 1
            }
            Row {
                id: retryRow
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !status.isIOS
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(0xE149) // rotate-cw
                    color: MobileTheme.material.scheme.onPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "重试"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: status.isIOS ? "white" : MobileTheme.material.scheme.onPrimary
                }
            }
        }
    }
}
