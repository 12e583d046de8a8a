import QtQuick
import OrvexDeck

// The "我的设备" page: the header with re-check and connect-new-device, the last
// connection failure (with the way out of a changed host key), the hint while nothing is
// saved, and the grid of saved-device cards ending with the add tile. Everything it
// shows comes from `hub` (DeviceHubState); pins, removals and re-checks go back to it.
Item {
    id: page

    property DeviceHubState hub: null
    property var onAddDevice: null
    property var onConnect: null
    // The card whose twin flies to or from a workbench: drawn at flyingOpacity meanwhile.
    property string flyingId: ""
    property real flyingOpacity: 1

    readonly property var _colors: OrvexTheme.colors
    readonly property var _cards: hub ? hub.cards : []
    readonly property var _hostKey: hub ? hub.hostKeyNotice : ({})
    readonly property bool _hasHostKeyNotice: _hostKey && _hostKey.fingerprint !== undefined

    objectName: "my-devices-embedded"

    function _confirmRemove(card) {
        OrvexModalHost.showOrvexConfirmDialog({
            title: card.removeTitle,
            message: card.removeMessage,
            confirmLabel: "移除",
            cancelLabel: "取消",
            confirmRole: OrvexActionRole.Destructive,
            dialogKey: "my-devices-delete-dialog",
            confirmKey: "my-devices-delete-confirm",
        }).whenFinished(confirmed => {
            if (confirmed && page.hub && page.hub.signedIn)
                page.hub.removeDevice(card.id)
        })
    }

    // The new key is trusted only after the user saw its fingerprint.
    function _confirmForgetHostKey() {
        const notice = page._hostKey
        OrvexModalHost.showOrvexConfirmDialog({
            title: "信任设备的新主机密钥？",
            message: "设备 " + notice.host + " 现在出示的主机密钥指纹（SHA-256）：\n" + notice.fingerprint
                     + "\n\n请确认它与设备上的密钥一致。确认后将清除旧的密钥记录，信任这个新密钥并重新连接。",
            confirmLabel: "清除并重试",
            cancelLabel: "取消",
            confirmRole: OrvexActionRole.Destructive,
            dialogKey: "my-devices-host-key-dialog",
            confirmKey: "my-devices-host-key-confirm",
        }).whenFinished(confirmed => {
            if (confirmed && page.hub)
                page.hub.forgetHostKeyAndRetry()
        })
    }

    Column {
        id: top
        x: 28
        y: 28
        width: page.width - 56
        spacing: 0

        Item {
            width: parent.width
            height: 44
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "我的设备"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: page._colors.textPrimary
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                OrvexTapTarget {
                    id: recheck
                    objectName: "my-devices-recheck"
                    width: 32
                    height: 32
                    pressedScale: 0.98
                    semanticLabel: "重新检测"
                    onTap: () => { if (page.hub) page.hub.recheck() }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: recheck.hovered ? page._colors.fill : "transparent"
                        border.width: 1
                        border.color: page._colors.border
                    }
                    Text {
                        anchors.centerIn: parent
                        font.family: OrvexIcons.family
                        font.pixelSize: 16
                        text: OrvexIcons.glyph(0xE145) // refresh-cw
                        color: page._colors.textSecondary
                    }
                    OrvexToolTip {
                        shown: recheck.hovered
                        text: "重新检测"
                    }
                }
                OrvexTapTarget {
                    id: connectNew
                    objectName: "my-devices-connect-new"
                    width: connectRow.implicitWidth + 24
                    height: 32
                    pressedScale: 0.98
                    semanticLabel: "连接新设备"
                    onTap: () => { if (typeof page.onAddDevice === "function") page.onAddDevice() }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: page._colors.accent
                        opacity: connectNew.hovered ? 0.88 : 1
                    }
                    Row {
                        id: connectRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: OrvexIcons.family
                            font.pixelSize: 15
                            text: OrvexIcons.glyph(0xE13D) // plus
                            color: OrvexTheme.palette.onAccent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "连接新设备"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: OrvexTheme.palette.onAccent
                        }
                    }
                }
            }
        }

        Item {
            width: 1
            height: 14
            visible: notice.visible
        }
        OrvexStatusMessageArea {
            id: notice
            objectName: "my-devices-connection-notice"
            visible: page.hub !== null && page.hub.connectionNotice.length > 0
            width: parent.width
            height: 54
            message: page.hub && page.hub.connectionNotice.length > 0 ? page.hub.connectionNotice : null
            tone: OrvexToastTone.Error
            icon: 0xE077 // circle-alert
            maxLines: 2
            dismissKey: "my-devices-dismiss-connection-notice"
            onDismiss: () => { if (page.hub) page.hub.dismissConnectionNotice() }
        }
        Item {
            width: 1
            height: 8
            visible: page._hasHostKeyNotice
        }
        OrvexActionButton {
            objectName: "my-devices-forget-host-key"
            visible: page._hasHostKeyNotice
            label: "查看新密钥并重试"
            icon: 0xE10B // lock
            role: OrvexActionRole.Secondary
            appearance: OrvexActionAppearance.Outlined
            onPressed: page._hasHostKeyNotice ? () => page._confirmForgetHostKey() : null
        }
        Item {
            width: 1
            height: 22
        }
        Text {
            objectName: "my-devices-empty-hint"
            visible: page._cards.length === 0
            text: "还没有保存的设备，先连接一台吧。"
            font.pixelSize: 13
            color: page._colors.textTertiary
        }
        Item {
            width: 1
            height: 16
            visible: page._cards.length === 0
        }
    }

    Flickable {
        id: scroller
        objectName: "my-devices-grid"
        x: 16
        y: top.y + top.height - 12
        width: page.width - 32
        height: Math.max(0, page.height - y)
        clip: true
        contentHeight: grid.height + 24 + 24
        boundsBehavior: Flickable.StopAtBounds

        OrvexReflowGrid {
            id: grid
            objectName: "my-devices-reflow-grid"
            x: 12
            y: 12
            width: scroller.width - 24
            height: implicitHeight
            itemWidth: 232
            itemHeight: 244
            maxColumns: 6
            spacing: 20
            runSpacing: 20
            alignment: OrvexReflowAlignment.Start
            items: page._cards.concat([{ id: "__add__", add: true }])
            delegate: Component {
                Loader {
                    property var itemData: null
                    sourceComponent: !itemData ? null : itemData.add ? addTile : deviceTile
                    Component {
                        id: addTile
                        MyDevicesAddCard {
                            onTap: () => { if (typeof page.onAddDevice === "function") page.onAddDevice() }
                        }
                    }
                    Component {
                        id: deviceTile
                        MyDeviceCard {
                            card: itemData
                            flyingOpacity: page.flyingId.length > 0 && itemData.id === page.flyingId ? page.flyingOpacity : 1
                            onConnect: (card, item) => { if (typeof page.onConnect === "function") page.onConnect(card, item) }
                            onTogglePin: id => { if (page.hub) page.hub.togglePin(id) }
                            onRemove: page.hub && page.hub.signedIn ? card => page._confirmRemove(card) : null
                        }
                    }
                }
            }
        }
    }
}
