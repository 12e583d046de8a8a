import QtQuick
import OrvexDeck

// A camera card's preview: "预览画面" opens it, "关闭预览" closes it. One camera-step
// preview is open at a time: opening another tile closes this one, and a closed or
// vanished tile's preview stops its process.
Column {
    id: tile

    property string interpreter
    property string source
    property bool open: false

    spacing: 12

    function _setOpen(value) {
        tile.open = value
        if (value)
            LeRobotOpenCameraPreview.owner = tile
        else
            LeRobotOpenCameraPreview.release(tile)
    }

    Connections {
        target: LeRobotOpenCameraPreview
        function onOwnerChanged() {
            if (tile.open && LeRobotOpenCameraPreview.owner !== tile)
                tile.open = false
        }
    }
    Component.onDestruction: LeRobotOpenCameraPreview.release(tile)

    LeRobotSecondaryActionButton {
        objectName: "lerobot-camera-preview-toggle-" + tile.source
        label: tile.open ? "关闭预览" : "预览画面"
        onPressed: () => tile._setOpen(!tile.open)
    }
    Loader {
        width: parent.width
        height: active ? width * 3 / 4 : 0
        active: tile.open
        sourceComponent: LeRobotCameraPreview {
            objectName: "lerobot-camera-preview-" + tile.source
            interpreter: tile.interpreter
            source: tile.source
        }
    }
}
