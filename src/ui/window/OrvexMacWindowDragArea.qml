import QtQuick
import OrvexDeck

// A strip along the top of a screen that moves the window when dragged. The span from
// 22 to 107 stays free so the window buttons (at 30 to 99) receive their clicks. A
// double tap maximises the window, or restores it.
Item {
    id: area

    readonly property real leftSurfaceWidth: Math.max(0, Math.min(22, width))
    readonly property real rightSurfaceStart: Math.max(leftSurfaceWidth, Math.min(107, width))

    objectName: "orvex-mac-window-drag-area"
    implicitHeight: 50

    component DragSurface: Item {
        DragHandler {
            target: null
            onActiveChanged: if (active) OrvexWindowActions.startDrag()
        }
        TapHandler {
            onDoubleTapped: OrvexWindowActions.toggleMaximized()
        }
    }

    DragSurface {
        objectName: "leftDragSurface"
        visible: area.leftSurfaceWidth > 0
        x: 0
        width: area.leftSurfaceWidth
        height: area.height
    }

    DragSurface {
        objectName: "rightDragSurface"
        visible: area.width > area.rightSurfaceStart
        x: area.rightSurfaceStart
        width: Math.max(0, area.width - area.rightSurfaceStart)
        height: area.height
    }
}
