import QtQuick
import OrvexDeck

// A saved device's card in flight between My Devices and a workbench's sidebar:
// placed between `fromRect` and `toRect` (window rectangles) by `progress` (0 = My
// Devices, 1 = the sidebar). The position follows the spring's overshoot a little
// (progress limited to -0.06..1.06); the width and the folding of the details do not.
Item {
    id: flying

    property var card: ({})
    property var fromRect: null
    property var toRect: null
    property real progress: 0
    property bool simulated: false
    // The status slot: the online dot for a robot, the empty slot for a board.
    property bool board: false

    readonly property var _from: fromRect ? fromRect : toRect
    readonly property var _to: toRect ? toRect : fromRect
    readonly property real _p: Math.max(-0.06, Math.min(1.06, progress))
    readonly property real _c: Math.max(0, Math.min(1, progress))

    function _lerp(a, b, t) { return a + (b - a) * t }

    objectName: board ? "experience-product-card-flight" : "jetson-device-card-flight"
    visible: _from !== null && _from !== undefined
    x: visible ? _lerp(_from.x, _to.x, _p) : 0
    y: visible ? _lerp(_from.y, _to.y, _p) : 0
    width: visible ? _lerp(_from.width, _to.width, _c) : 0
    height: surface.implicitHeight

    Component {
        id: onlineStatus
        DeviceOnlineStatus {}
    }
    Component {
        id: placeholderStatus
        DeviceCardStatusPlaceholder {}
    }

    DeviceCardSurface {
        id: surface
        width: flying.width
        imageAsset: flying.card.imageAsset || ""
        title: flying.card.title || ""
        subtitle: flying.card.subtitle || ""
        caption: flying.card.detail || ""
        imageFit: flying.card.imageFit !== undefined ? flying.card.imageFit : DeviceProductImageFit.Contain
        imageScale: flying.card.imageScale !== undefined ? flying.card.imageScale : 1
        dimmed: false
        emphasized: true
        detailsCollapse: flying._c
        status: flying.board ? placeholderStatus : onlineStatus
    }
    SimBadge {
        visible: flying.simulated
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
    }
    DevicePinBadge {
        x: 10
        y: 10
        pinned: flying.card.pinned === true
        opacity: 1 - flying._c
    }
}
