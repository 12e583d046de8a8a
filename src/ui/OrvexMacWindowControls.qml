import QtQuick
import QtQuick.Shapes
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

            // The glyph of this button, shown only while the pointer is over it.
            Shape {
                id: glyph
                objectName: "glyph"
                anchors.centerIn: parent
                width: 8
                height: 8
                opacity: cell.hovered ? 0.68 : 0
                antialiasing: true
                layer.enabled: true
                layer.samples: 4

                Behavior on opacity {
                    NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : 140 }
                }

                ShapePath {
                    strokeColor: Qt.rgba(0, 0, 0, 0.58)
                    strokeWidth: 1.05
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg {
                        path: cell.modelData.action === OrvexWindowActions.Close
                              ? "M 1.5 1.5 L 6.5 6.5 M 1.5 6.5 L 6.5 1.5"
                              : cell.modelData.action === OrvexWindowActions.Minimize
                                ? "M 1.5 4 L 6.5 4"
                                : "M 1 3 L 1 1 L 3 1 M 5 7 L 7 7 L 7 5"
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
