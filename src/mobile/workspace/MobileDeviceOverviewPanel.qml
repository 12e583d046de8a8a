import QtQuick
import OrvexDeck

// The workspace's first section: the product (picture, name, "连接成功"), what identifies
// the device and the login, and a note that leaving keeps the device connected. It shows
// the state of the opening and does not watch the connection.
Flickable {
    id: panel

    property bool isIOS: false
    property MobileDeviceWorkspace workspace: null

    readonly property var info: workspace ? workspace.overview : ({})
    readonly property color secondaryText: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    readonly property color successColor: isIOS ? MobileTheme.ios.systemGreen : "#248A3D"

    objectName: "mobile-device-overview"
    contentHeight: column.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Component {
        id: deviceIcon
        Item {
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 30
                text: OrvexIcons.glyph(0xE1BB)
                color: panel.secondaryText
            }
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: 14

        MobileWorkspaceSurface {
            isIOS: panel.isIOS
            width: parent.width
            Row {
                width: parent.width
                spacing: 14
                Rectangle {
                    width: 72
                    height: 72
                    radius: 16
                    clip: true
                    color: panel.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.scheme.surfaceVariant
                    ProductImage {
                        anchors.fill: parent
                        source: panel.info.picture || ""
                        fit: DeviceProductImageFit.Cover
                        fallback: deviceIcon
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 72 - 14
                    spacing: 6
                    Text {
                        objectName: "mobile-device-overview-name"
                        width: parent.width
                        text: panel.info.name || ""
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: panel.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
                    }
                    Row {
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: "#30D158"
                        }
                        Text {
                            text: "连接成功"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: panel.successColor
                        }
                    }
                }
            }
        }

        MobileWorkspaceSurface {
            objectName: "mobile-device-overview-info"
            isIOS: panel.isIOS
            width: parent.width
            MobileWorkspaceInfoRow { isIOS: panel.isIOS; label: "设备标识"; value: panel.info.identifier || "" }
            MobileWorkspaceInfoRow { isIOS: panel.isIOS; label: "序列号"; value: panel.info.serial || "" }
            MobileWorkspaceInfoRow { isIOS: panel.isIOS; label: "网络地址"; value: panel.info.address || "" }
            MobileWorkspaceInfoRow { isIOS: panel.isIOS; label: "SSH 用户"; value: panel.info.username || ""; isLast: true }
        }

        Text {
            width: parent.width
            leftPadding: 4
            rightPadding: 4
            wrapMode: Text.Wrap
            text: "当前连接由 OrvexDeck 保持。离开此页面不会断开设备。"
            font.pixelSize: 13
            color: panel.secondaryText
        }
    }
}
