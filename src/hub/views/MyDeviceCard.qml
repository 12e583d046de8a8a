import QtQuick
import OrvexDeck

// One saved device of My Devices: the device card with its live status, the pin button,
// the simulator badge and (while signed in) the remove button. `card` is one entry of
// the hub's cards; the card only reports taps, the screen decides what they do.
Item {
    id: tile

    property var card: ({})
    property var onConnect: null
    property var onTogglePin: null
    property var onRemove: null
    property real flyingOpacity: 1

    readonly property bool canConnect: card.canConnect === true
    readonly property bool connecting: card.connecting === true
    readonly property bool hovered: tap.hovered && canConnect
    readonly property var _colors: OrvexTheme.colors
    readonly property bool _still: OrvexPageMotion.animationsDisabled

    objectName: card.key ? card.key : ""
    width: 232
    height: 244
    opacity: flyingOpacity
    scale: tap.pressed && !_still ? 0.985
           : (hovered && opacity >= 1 && !_still ? 1.015 : 1)
    Behavior on scale {
        NumberAnimation {
            duration: tile._still ? 0 : OrvexPageMotion.duration(tap.pressed ? 90 : 140)
            easing.type: Easing.OutCubic
        }
    }

    Component {
        id: connectingStatus
        Row {
            spacing: 8
            OrvexSpinner { size: 12; color: tile._colors.accent; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "正在连接"; color: tile._colors.accent; font.pixelSize: 12 }
        }
    }
    Component {
        id: probingStatus
        Row {
            spacing: 8
            OrvexSpinner { size: 12; color: tile._colors.textTertiary; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "检测中…"; color: tile._colors.textTertiary; font.pixelSize: 12 }
        }
    }
    Component {
        id: onlineStatus
        DeviceOnlineStatus {}
    }
    Component {
        id: offlineStatus
        Row {
            spacing: 8
            Rectangle {
                width: 9; height: 9; radius: 4.5
                anchors.verticalCenter: parent.verticalCenter
                color: tile._colors.textTertiary
                opacity: 0.7
            }
            Text { text: "离线"; color: tile._colors.textTertiary; font.pixelSize: 12 }
        }
    }
    Component {
        id: localStatus
        DeviceCardStatusPlaceholder {}
    }

    OrvexTapTarget {
        id: tap
        objectName: "my-device-tap-" + (tile.card.id || "")
        anchors.fill: parent
        drawsFocusRing: false
        pressedScale: 1
        semanticLabel: tile.card.title || ""
        onTap: tile.canConnect && typeof tile.onConnect === "function" ? () => tile.onConnect(tile.card, tile) : null

        // As tall as the tile (and the add tile beside it): the picture takes the rest.
        DeviceCardSurface {
            id: surface
            objectName: "my-device-surface"
            width: 232
            height: tile.height
            imageWellHeight: Math.max(96, tile.height - surface.detailsHeight)
            imageAsset: tile.card.imageAsset || ""
            title: tile.card.title || ""
            subtitle: tile.card.subtitle || ""
            caption: tile.card.detail || ""
            imageFit: tile.card.imageFit !== undefined ? tile.card.imageFit : DeviceProductImageFit.Contain
            imageScale: tile.card.imageScale !== undefined ? tile.card.imageScale : 1
            dimmed: !tile.canConnect
            emphasized: tile.hovered
            status: tile.connecting ? connectingStatus
                    : tile.card.reach === "online" ? onlineStatus
                    : tile.card.reach === "offline" ? offlineStatus
                    : tile.card.reach === "local" ? localStatus : probingStatus
        }
    }

    // The tap target points only while it can tap; a busy card says so.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        visible: !tile.canConnect
        cursorShape: tile.connecting ? Qt.BusyCursor : Qt.ArrowCursor
    }

    OrvexTapTarget {
        id: pin
        objectName: "my-device-pin-" + (tile.card.id || "")
        x: 10
        y: 10
        width: 30
        height: 30
        borderRadius: 15
        pressedScale: 0.92
        semanticLabel: tile.card.pinned ? "取消置顶" : "置顶"
        onTap: () => { if (typeof tile.onTogglePin === "function") tile.onTogglePin(tile.card.id) }
        DevicePinBadge {
            anchors.centerIn: parent
            pinned: tile.card.pinned === true
            hovered: pin.hovered
        }
        OrvexToolTip {
            shown: pin.hovered
            text: pin.semanticLabel
        }
    }

    SimBadge {
        objectName: "my-device-sim-badge"
        visible: tile.card.simulator === true
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
    }

    OrvexTapTarget {
        id: remove
        objectName: "my-device-delete-" + (tile.card.id || "")
        visible: typeof tile.onRemove === "function"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 30
        height: 30
        borderRadius: 15
        pressedScale: 0.92
        semanticLabel: "移除设备"
        onTap: visible ? () => tile.onRemove(tile.card) : null
        DeviceRemoveBadge {
            anchors.centerIn: parent
            hovered: remove.hovered
        }
        OrvexToolTip {
            shown: remove.hovered
            text: "移除设备"
        }
    }
}
