import QtQuick
import OrvexDeck

// A humanoid panel of built-in functions beside the robot's camera: each row starts its
// function, or stops it when it is the one running (shown selected). While a start or a
// stop is under way every row and button waits. The AI 视觉 and 传感器 panels are this
// with their own rows.
WorkbenchPanel {
    id: panel

    property DovrelController controller: null
    property string streamUrl: ""
    // [{ name: the catalog's function name, icon, description }], in the order shown.
    property var functions: []
    // Small text under the rows; none when empty.
    property string note: ""

    DovrelMediaSplit {
        id: split
        objectName: "dovrel-function-split"
        anchors.fill: parent
        sideWidth: 332
        stackedMediaHeight: 240
        breakpoint: 660

        media: DovrelCameraFrame {
            url: panel.streamUrl
            maxWidth: 480
            maxHeight: 360
            radius: 16
        }

        side: DovrelScrollColumn {
            id: column
            spacing: 0

            WorkbenchGroupedList {
                objectName: "dovrel-function-list"
                width: column.width
                Repeater {
                    model: panel.functions
                    delegate: WorkbenchListRow {
                        id: functionRow
                        required property var modelData
                        readonly property bool running: panel.controller !== null
                                                        && panel.controller.runningFunction === modelData.name
                        readonly property bool waiting: panel.controller === null || panel.controller.busy
                        objectName: "dovrel-function-" + modelData.name
                        width: parent ? parent.width : 0
                        icon: modelData.icon
                        title: panel.controller !== null ? panel.controller.functionLabel(modelData.name) : ""
                        subtitle: modelData.description
                        selected: running
                        onTap: waiting ? null : () => panel.controller.toggleFunctionNamed(functionRow.modelData.name)
                        trailing: Component {
                            WorkbenchPillButton {
                                objectName: "dovrel-function-toggle-" + functionRow.modelData.name
                                label: functionRow.running ? "停止" : "启动"
                                variant: functionRow.running ? WorkbenchPillVariant.Primary
                                                             : WorkbenchPillVariant.Neutral
                                busy: functionRow.waiting
                                onPressed: () => panel.controller.toggleFunctionNamed(functionRow.modelData.name)
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "dovrel-function-note"
                visible: panel.note.length > 0
                width: column.width
                topPadding: 12
                wrapMode: Text.Wrap
                text: panel.note
                font.pixelSize: 12
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.5
                color: OrvexTheme.palette.textTertiary
            }

            DovrelErrorText {
                width: column.width
                controller: panel.controller
            }
        }
    }
}
