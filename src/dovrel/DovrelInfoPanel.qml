import QtQuick
import OrvexDeck

// One of the humanoid's topics that run only on the robot (voice, large model, training):
// where its programs live, and a button over to the workbench's SSH terminal.
WorkbenchPanel {
    id: panel

    property ProductNavigator navigator: null
    property int icon: 0
    property string bodyText

    objectName: "dovrel-info-panel"

    DovrelScrollColumn {
        id: column
        anchors.fill: parent
        spacing: 18

        DovrelImagePlaceholder {
            width: parent.width
            label: "功能在机器人端运行"
            icon: panel.icon
            radius: 16
            height: 220
        }

        Text {
            objectName: "dovrel-info-body"
            width: parent.width
            wrapMode: Text.Wrap
            text: panel.bodyText
            font.pixelSize: 14
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.6
            color: OrvexTheme.palette.textSecondary
        }

        WorkbenchPillButton {
            objectName: "dovrel-info-open-terminal"
            label: "在 SSH 终端打开"
            icon: 0xE20A
            variant: WorkbenchPillVariant.Primary
            onPressed: () => {
                if (panel.navigator !== null)
                    panel.navigator.open("远程连接")
            }
        }
    }
}
