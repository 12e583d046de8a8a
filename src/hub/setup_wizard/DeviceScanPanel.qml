import QtQuick
import OrvexDeck

// Step 2: the devices found on the local network as product cards. Discovery runs while
// this panel is shown until something answers; the login, the selection and the open
// session are the wizard's.
Item {
    id: panel

    property JetsonSetupController wizard: null

    readonly property var selected: wizard ? wizard.selectedDevice : null
    readonly property var sessionDevice: wizard ? wizard.sessionDevice : null
    readonly property bool connecting: wizard ? wizard.connecting : false
    readonly property var notice: wizard ? wizard.deviceNotice : null

    function sameDevice(a, b) {
        return a !== null && a !== undefined && b !== null && b !== undefined
            && a.serial === b.serial && a.productType === b.productType && a.address === b.address
    }

    objectName: "jetson-device-panel"

    SetupPalette { id: tone }

    DeviceScanPanelModel {
        id: scan
        wizard: panel.wizard
    }
    Component.onCompleted: scan.start()
    Component.onDestruction: {
        scan.dispose()
        if (panel.wizard)
            panel.wizard.selectedCard = null
    }

    Rectangle {
        objectName: "jetson-device-list-card"
        anchors.centerIn: parent
        width: Math.min(720, panel.width)
        height: Math.max(Math.min(560, panel.height), Math.min(320, panel.height))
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
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "局域网设备"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: tone.strongText
            }
            Row {
                objectName: "jetson-device-scanning"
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
                objectName: "jetson-device-refresh"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: !scan.scanning
                icon: 0xE145 // refresh-cw
                tooltip: "刷新设备列表"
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
            id: body
            anchors.top: listHeader.bottom
            anchors.topMargin: 1
            anchors.bottom: parent.bottom
            width: parent.width

            Column {
                objectName: "jetson-device-list-message"
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                visible: scan.deviceCount === 0
                OrvexEmptyState {
                    width: parent.width
                    icon: 0xE497 // radar
                    title: "正在扫描设备"
                    message: "未发现设备时会自动重试；若长时间无设备，可能是“本地网络”权限未开启。"
                }
                OrvexActionButton {
                    objectName: "jetson-local-network-permission"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "打开“本地网络”权限设置"
                    icon: 0xE153 // server
                    role: OrvexActionRole.Secondary
                    appearance: OrvexActionAppearance.Plain
                    onPressed: () => panel.wizard.openLocalNetworkSettings()
                }
            }
            GridView {
                id: grid
                objectName: "jetson-device-grid"
                // Each cell carries the 14 gap at its right and bottom, so the grid's own
                // margin is left and top only.
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.topMargin: 14
                visible: scan.deviceCount > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                readonly property int columns: body.width >= 290 ? 2 : 1
                cellWidth: Math.floor(width / columns)
                cellHeight: (cellWidth - 14) / 1.72 + 14
                model: scan.devices
                delegate: Item {
                    required property var modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    DiscoveredDeviceProductCard {
                        id: deviceCard
                        width: parent.width - 14
                        height: parent.height - 14
                        device: modelData
                        isSelected: panel.sameDevice(panel.selected, modelData)
                        connected: panel.sameDevice(panel.sessionDevice, modelData)
                        simulator: modelData.simulator === true
                        connecting: isSelected && panel.connecting
                        notice: isSelected ? panel.notice : null
                        onSelect: d => panel.wizard.selectDevice(d)
                        onConnect: d => panel.wizard.connectDevice(d)
                        onManualConnect: d => panel.wizard.manualConnect(d)
                        onIsSelectedChanged: panel.attachCardKey(deviceCard)
                        Component.onCompleted: panel.attachCardKey(deviceCard)
                        Component.onDestruction: if (panel.wizard && panel.wizard.selectedCard === deviceCard)
                                                     panel.wizard.selectedCard = null
                    }
                }
            }
        }
    }

    // The card key follows the selected device's card.
    function attachCardKey(card) {
        if (!wizard)
            return
        if (card.isSelected)
            wizard.selectedCard = card
        else if (wizard.selectedCard === card)
            wizard.selectedCard = null
    }
}
