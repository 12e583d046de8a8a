import QtQuick
import OrvexDeck

// The profile could not be read at all: read it again, or rebuild only the profile.
Item {
    id: gate

    property string message
    property bool busy: false
    property var onRetry: null
    property var onRebuild: null

    objectName: "lerobot-profile-load-recovery"

    Column {
        anchors.centerIn: parent
        width: Math.min(500, gate.width - 48)
        spacing: 14

        LeRobotGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: 0xE077
            size: 40
            color: OrvexTheme.palette.warning
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "本机流程配置暂时无法读取"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            objectName: "lerobot-profile-load-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: gate.message
            font.pixelSize: 14
            color: OrvexTheme.palette.danger
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "建议先重新读取。问题持续时，可以只重建流程配置；采集数据和训练结果不会被删除。"
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            LeRobotPrimaryActionButton {
                objectName: "lerobot-profile-retry"
                label: "重新读取"
                onPressed: gate.busy ? null : gate.onRetry
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-profile-rebuild"
                label: gate.busy ? "正在重新建立…" : "重新建立流程配置"
                onPressed: gate.busy ? null : gate.onRebuild
            }
        }
    }
}
