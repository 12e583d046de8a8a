import QtQuick
import OrvexDeck

// Step 1: the networks the host sees, the button that joins the chosen one and the
// join's status line. The panel holds only its scan; the choice and the join are the
// wizard's.
Item {
    id: panel

    property JetsonSetupController wizard: null

    readonly property var selected: wizard ? wizard.selectedNetwork : null
    readonly property bool joining: wizard ? wizard.joining : false
    readonly property bool ready: wizard ? wizard.wifiReady : false
    readonly property var notice: wizard ? wizard.wifiNotice : null
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    objectName: "jetson-wifi-panel"

    SetupPalette { id: tone }

    WifiConnectPanelModel {
        id: scan
        wizard: panel.wizard
    }
    Component.onCompleted: scan.start()
    Component.onDestruction: scan.dispose()

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(720, panel.width)
        height: panel.height
        spacing: 12

        Rectangle {
            id: listCard
            objectName: "jetson-wifi-list-card"
            width: parent.width
            height: Math.max(Math.min(420, column.height - connectSlot.height - statusSlot.height - 2 * column.spacing),
                             Math.min(260, column.height))
            radius: 14
            color: tone.surface
            border.width: 1
            border.color: tone.border
            clip: true

            Item {
                id: listHeader
                width: parent.width
                height: 48
                Text {
                    objectName: "jetson-wifi-list-title"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    // No Wi-Fi: the list is the computer's cable.
                    text: scan.wired ? "有线网络" : "Wi-Fi 网络"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: tone.strongText
                }
                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    visible: scan.scanning
                    OrvexSpinner { anchors.verticalCenter: parent.verticalCenter; size: 14 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "正在扫描…"
                        font.pixelSize: 12
                        color: tone.mutedText
                    }
                }
                OrvexIconButton {
                    objectName: "jetson-wifi-refresh"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !scan.scanning
                    icon: 0xE145 // refresh-cw
                    tooltip: "刷新 Wi-Fi 列表"
                    onPressed: scan.scanning ? null : () => scan.refresh()
                }
            }
            Rectangle {
                anchors.top: listHeader.bottom
                width: parent.width
                height: 1
                color: tone.divider
            }
            Item {
                id: listBody
                anchors.top: listHeader.bottom
                anchors.topMargin: 1
                anchors.bottom: parent.bottom
                width: parent.width

                OrvexEmptyState {
                    objectName: "jetson-wifi-scan-failed"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    visible: scan.failed
                    icon: 0xE077
                    title: "无法扫描 Wi-Fi"
                    message: "请检查系统 Wi-Fi 权限后重试。"
                    actionLabel: "重新扫描"
                    actionIcon: 0xE145
                    onAction: () => scan.refresh()
                }
                OrvexEmptyState {
                    objectName: "jetson-wifi-scanning"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    visible: !scan.failed && scan.scanning && scan.networks.length === 0
                    icon: 0xE1AE
                    title: "正在扫描附近 Wi-Fi"
                    message: "扫描结果会自动显示在这里。"
                }
                OrvexEmptyState {
                    objectName: "jetson-wifi-empty"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    visible: !scan.failed && !scan.scanning && scan.finished && scan.networks.length === 0
                    icon: 0xE1AE
                    title: "未扫描到 Wi-Fi 网络"
                    message: "这里只显示当前附近扫描到的网络，请确认 Wi-Fi、定位权限和设备热点已开启。"
                    actionLabel: "重新扫描"
                    actionIcon: 0xE145
                    onAction: () => scan.refresh()
                }
                ListView {
                    id: networkList
                    objectName: "jetson-wifi-network-list"
                    anchors.fill: parent
                    anchors.margins: 6
                    visible: !scan.failed && scan.networks.length > 0
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: scan.networks
                    spacing: 0
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: networkList.width
                        Rectangle {
                            visible: index > 0
                            x: 12
                            width: parent.width - 24
                            height: 1
                            color: tone.divider
                        }
                        WifiNetworkRow {
                            width: parent.width
                            network: modelData
                            isSelected: panel.selected !== null && panel.selected !== undefined
                                        && panel.selected.ssid === modelData.ssid
                            onTap: panel.joining ? null : () => panel.wizard.selectWifiNetwork(modelData)
                        }
                    }
                }
            }
        }

        Item {
            id: connectSlot
            width: parent.width
            height: 46
            Item {
                objectName: "wifi-connect-empty"
                anchors.fill: parent
                visible: panel.selected === null || panel.selected === undefined
            }
            OrvexActionButton {
                id: connectButton
                objectName: "jetson-wifi-connect-button"
                anchors.fill: parent
                visible: panel.selected !== null && panel.selected !== undefined
                role: OrvexActionRole.Primary
                appearance: OrvexActionAppearance.Filled
                minHeight: 46
                borderRadius: 8
                label: panel.ready ? "已连接" : panel.joining ? "连接中" : "连接 Wi-Fi"
                icon: panel.ready ? 0xE06C : 0xE1AE
                busy: !panel.ready && panel.joining
                backgroundColor: panel.ready ? tone.accentTint : null
                borderColor: panel.ready ? tone.accentBorder : null
                disabledForegroundColor: panel.ready ? tone.accent : null
                onPressed: panel.ready || panel.joining ? null : () => panel.wizard.connectSelectedWifi()
                // A change of state fades the button in again.
                onLabelChanged: if (panel._fadeMs > 0) stateFade.restart()
                NumberAnimation {
                    id: stateFade
                    target: connectButton
                    property: "opacity"
                    from: 0.35
                    to: 1
                    duration: panel._fadeMs
                }
            }
        }

        OrvexStatusMessageArea {
            id: statusSlot
            objectName: "jetson-wifi-connection-status"
            width: parent.width
            height: 44
            message: panel.notice ? panel.notice.message : null
            tone: panel.notice && panel.notice.isError ? OrvexToastTone.Error : OrvexToastTone.Neutral
            icon: panel.notice && panel.notice.isError ? 0xE077 : 0xE497
            maxLines: 2
        }
    }
}
