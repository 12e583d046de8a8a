import QtQuick
import OrvexDeck

// How to wire the two arms: four guide cards (one column below 760 of width, two from
// there) and two notes. Opened from the pairing and ports steps.
OrvexDialog {
    id: guide

    objectName: "lerobot-connection-guide"
    maxWidth: 980
    title: Component {
        Item {
            implicitHeight: Math.max(titleLabel.implicitHeight, closeButton.height)

            Text {
                id: titleLabel
                objectName: "orvex-dialog-title"
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "如何连接 SO-ARM101"
                font: OrvexTextStyles.style(18, Font.DemiBold, 0).font
                color: OrvexTheme.palette.textPrimary
                wrapMode: Text.Wrap
            }
            OrvexIconButton {
                id: closeButton
                objectName: "lerobot-connection-guide-close"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: 0xE1B2
                tooltip: "关闭"
                size: 32
                iconSize: 17
                onPressed: () => OrvexModalRoute.close()
            }
        }
    }
    body: Component {
        LeRobotConnectionGuideBody {}
    }
    actions: [
        OrvexDialogAction {
            objectName: "lerobot-connection-guide-ok"
            label: "确定"
            role: OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close()
        }
    ]
}
