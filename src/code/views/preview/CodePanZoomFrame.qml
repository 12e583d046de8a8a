import QtQuick
import OrvexDeck

// A pan-and-zoom frame over a plain background: the content item is centred and fitted
// by its owner; wheel or pinch scales it within minScale..maxScale, dragging moves it,
// at most `overscroll` logical pixels past each edge of the frame.
Rectangle {
    id: frame

    default property alias content: stage.data
    property real minScale: 0.2
    property real maxScale: 8
    property real overscroll: 120
    readonly property real zoom: stage.scale

    color: OrvexTheme.palette.canvas
    clip: true

    function reset() {
        stage.scale = 1
        stage.x = 0
        stage.y = 0
    }

    // Keeps the scaled content within the allowed travel: when smaller than the frame it
    // may sit anywhere up to overscroll past the edges, when larger it may not uncover
    // more than overscroll of background.
    function clampPosition() {
        const extraX = Math.abs(frame.width * (stage.scale - 1)) / 2 + frame.overscroll
        const extraY = Math.abs(frame.height * (stage.scale - 1)) / 2 + frame.overscroll
        stage.x = Math.max(-extraX, Math.min(extraX, stage.x))
        stage.y = Math.max(-extraY, Math.min(extraY, stage.y))
    }

    function zoomBy(factor) {
        stage.scale = Math.max(frame.minScale, Math.min(frame.maxScale, stage.scale * factor))
        clampPosition()
    }

    Item {
        id: stage
        objectName: "code-pan-zoom-stage"
        width: frame.width
        height: frame.height
        transformOrigin: Item.Center
    }

    DragHandler {
        target: stage
        onActiveChanged: if (!active) frame.clampPosition()
        xAxis.minimum: -(Math.abs(frame.width * (stage.scale - 1)) / 2 + frame.overscroll)
        xAxis.maximum: Math.abs(frame.width * (stage.scale - 1)) / 2 + frame.overscroll
        yAxis.minimum: -(Math.abs(frame.height * (stage.scale - 1)) / 2 + frame.overscroll)
        yAxis.maximum: Math.abs(frame.height * (stage.scale - 1)) / 2 + frame.overscroll
    }
    PinchHandler {
        target: stage
        minimumScale: frame.minScale
        maximumScale: frame.maxScale
        onActiveChanged: if (!active) frame.clampPosition()
    }
    WheelHandler {
        onWheel: event => frame.zoomBy(Math.pow(1.0015, event.angleDelta.y))
    }
}
