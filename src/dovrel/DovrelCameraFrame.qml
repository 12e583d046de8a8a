import QtQuick
import OrvexDeck
import Qt5Compat.GraphicalEffects

// A humanoid panel's camera block: the camera view at 4:3 with rounded corners, as large
// as fits inside the block and its maximum size, at the block's top centre.
Item {
    id: frame

    property string url: ""
    property real maxWidth: 480
    property real maxHeight: 480
    property real radius: 12
    readonly property alias camera: camera

    readonly property real _width: Math.max(0, Math.min(width, maxWidth, Math.min(height, maxHeight) * 4 / 3))

    DovrelCameraView {
        id: camera
        x: (frame.width - width) / 2
        y: 0
        width: frame._width
        height: frame._width * 3 / 4
        url: frame.url
        radius: frame.radius
        // The picture is clipped to the rounded corners through a mask.
        layer.enabled: frame.radius > 0
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: camera.width; height: camera.height; radius: frame.radius }
        }
    }
}
