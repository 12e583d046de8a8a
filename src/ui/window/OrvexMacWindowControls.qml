import QtQuick
import OrvexDeck

// Close, minimise and zoom, drawn by the application because the title bar is hidden.
// Each asks the host program first and falls back to the window facility.
Row {
    id: controls

    objectName: "orvex-mac-window-controls"
    width: 69
    height: 24

    Repeater {
        model: [
            { key: "orvex-mac-close", color: "#FF5F57", label: "关闭窗口", action: OrvexWindowActions.Close },
            { key: "orvex-mac-minimize", color: "#FFBD2E", label: "最小化窗口", action: OrvexWindowActions.Minimize },
            { key: "orvex-mac-zoom", color: "#28C840", label: "缩放窗口", action: OrvexWindowActions.Zoom }
        ]

        delegate: Item {
            id: cell

            required property var modelData
            readonly property bool hovered: hover.hovered

            objectName: modelData.key
            width: 23
            height: 24

            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Accessible.onPressAction: OrvexWindowActions.activate(cell.modelData.action)

            Rectangle {
                anchors.centerIn: parent
                width: 14
                height: 14
                radius: 7
                color: cell.modelData.color
            }

            // The glyph of this button, shown only while the pointer is over it: strokes
            // in the glyph's 8 by 8 box, black at 0.58, 1.05 wide with round ends.
            Item {
                id: glyph
                objectName: "glyph"
                anchors.centerIn: parent
                width: 8
                height: 8
                opacity: cell.hovered ? 0.68 : 0

                Behavior on opacity {
                    NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : 140 }
                }

                readonly property var strokes: cell.modelData.action === OrvexWindowActions.Close
                    ? [[1.5, 1.5, 6.5, 6.5], [1.5, 6.5, 6.5, 1.5]]
                    : cell.modelData.action === OrvexWindowActions.Minimize
                      ? [[1.5, 4, 6.5, 4]]
                      : [[1, 3, 1, 1], [1, 1, 3, 1], [5, 7, 7, 7], [7, 7, 7, 5]]

                Repeater {
                    model: glyph.strokes
                    Rectangle {
                        required property var modelData
                        readonly property real dx: modelData[2] - modelData[0]
                        readonly property real dy: modelData[3] - modelData[1]
                        readonly property real stroke: 1.05
                        width: Math.sqrt(dx * dx + dy * dy) + stroke
                        height: stroke
                        radius: stroke / 2
                        antialiasing: true
                        color: Qt.rgba(0, 0, 0, 0.58)
                        x: (modelData[0] + modelData[2]) / 2 - width / 2
                        y: (modelData[1] + modelData[3]) / 2 - height / 2
                        rotation: Math.atan2(dy, dx) * 180 / Math.PI
                    }
                }
            }

            HoverHandler {
                id: hover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: OrvexWindowActions.activate(cell.modelData.action)
            }
        }
    }
}
