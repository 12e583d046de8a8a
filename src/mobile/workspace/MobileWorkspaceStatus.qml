import QtQuick
import OrvexDeck

// The status face of a workspace section, centred: a spinner or an icon in the secondary
// colour, the text, and, with `onRetry`, a filled button under it.
Item {
    id: status

    property bool isIOS: false
    property bool busy: false
    property int icon: 0xE193 // triangle-alert
    property int iconSize: 28
    property real textGap: 12
    property string text
    property real textSize: 13
    property string retryLabel: "重试"
    property var onRetry: null
    property real maxWidth: 300

    readonly property color secondaryText: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, status.maxWidth)
        spacing: 0

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: status.busy ? 26 : status.iconSize
            height: width
            MobileActivityIndicator {
                objectName: "mobile-workspace-status-spinner"
                anchors.centerIn: parent
                visible: status.busy
                isIOS: status.isIOS
                width: status.isIOS ? 26 : 24
                strokeWidth: 2.2
            }
            Text {
                anchors.centerIn: parent
                visible: !status.busy
                font.family: OrvexIcons.family
                font.pixelSize: status.iconSize
                text: OrvexIcons.glyph(status.icon)
                color: status.secondaryText
            }
        }
        Item { width: 1; height: status.textGap }
        Text {
            objectName: "mobile-workspace-status-text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.text
            font.pixelSize: status.textSize
            lineHeightMode: Text.FixedHeight
            lineHeight: status.textSize * 1.4
            color: status.secondaryText
        }
        Item { visible: typeof status.onRetry === "function"; width: 1; height: 14 }
        MobileFilledButton {
            objectName: "mobile-workspace-status-retry"
            visible: typeof status.onRetry === "function"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 200)
            implicitHeight: 44
            isIOS: status.isIOS
            label: status.retryLabel
            onPressed: status.onRetry
        }
    }
}
