import QtQuick
import OrvexDeck

// Shown until the profile, the runtime check and the USB scan have all finished.
Item {
    id: gate

    property bool profileLoaded: false
    property bool runtimeInspected: false
    property bool portsListed: false

    objectName: "lerobot-startup-gate"

    component StartupRow: Row {
        id: startupRow
        property string label
        property bool done: false
        width: parent.width
        height: 28
        spacing: 10
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            LeRobotGlyph {
                anchors.centerIn: parent
                visible: startupRow.done
                glyph: 0xE226
                size: 20
                color: OrvexTheme.palette.success
            }
            OrvexSpinner {
                anchors.centerIn: parent
                visible: !startupRow.done
                size: 17
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 100
            text: startupRow.label
            font.pixelSize: 14
            font.weight: startupRow.done ? Font.Normal : Font.Medium
            color: startupRow.done ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textPrimary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: startupRow.done ? "已完成" : "进行中"
            font.pixelSize: 13
            color: startupRow.done ? OrvexTheme.palette.success : OrvexTheme.palette.textTertiary
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(460, gate.width - 48)
        spacing: 14

        LeRobotGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: 0xE1BB
            size: 38
            color: OrvexTheme.palette.accent
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "正在准备 SO-ARM101"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "OrvexDeck 正在恢复上次进度，并检查本机支持文件与已连接设备。"
            font.pixelSize: 14
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
        Column {
            width: parent.width
            spacing: 4
            StartupRow { objectName: "lerobot-startup-profile"; label: "读取本机流程配置"; done: gate.profileLoaded }
            StartupRow { objectName: "lerobot-startup-runtime"; label: "检查内置运行组件"; done: gate.runtimeInspected }
            StartupRow { objectName: "lerobot-startup-ports"; label: "扫描 USB 设备"; done: gate.portsListed }
        }
    }
}
