import QtQuick
import OrvexDeck

// The centred status of the desktop view: a spinner while busy, else the monitor
// icon; the message below; and the "重试" button when a retry action is given.
Item {
    id: status

    property bool busy: false
    property string message
    property var onRetry: null

    Column {
        anchors.centerIn: parent
        width: Math.max(0, status.width - 32)

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: status.busy ? 22 : 26
            OrvexSpinner {
                objectName: "vnc-status-spinner"
                anchors.centerIn: parent
                visible: status.busy
                size: 22
                strokeWidth: 2.2
            }
            Text {
                anchors.centerIn: parent
                visible: !status.busy
                font.family: OrvexIcons.family
                font.pixelSize: 26
                text: OrvexIcons.glyph(0xE11D) // monitor
                color: OrvexTheme.palette.textTertiary
            }
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "vnc-status-message"
            readonly property var textStyle: OrvexTextStyles.style(14, Font.Normal, 0, 1.45)
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.message
            font: textStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: textStyle.lineHeight
            color: OrvexTheme.palette.textSecondary
        }
        Item { visible: typeof status.onRetry === "function"; width: 1; height: 16 }
        OrvexRetryButton {
            objectName: "vnc-status-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: typeof status.onRetry === "function"
            onPressed: status.onRetry
        }
    }
}
