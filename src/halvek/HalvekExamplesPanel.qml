import QtQuick
import OrvexDeck

// The ROS car's "玩法" panel: starts and stops the car's built-in ROS 2 demos, one at a
// time, over the workbench's SSH login, and shows the running demo's result picture.
Flickable {
    id: panel

    property HalvekController controller: null
    readonly property HalvekExamplesState examplesState: examples

    objectName: "halvek-examples-panel"
    clip: true
    contentWidth: width
    contentHeight: column.height + 48
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    HalvekExamplesState {
        id: examples
        controller: panel.controller
    }

    Column {
        id: column
        x: 28
        y: 26
        width: panel.width - 56
        spacing: 14

        Rectangle {
            objectName: "halvek-examples-error"
            visible: examples.error.length > 0
            width: parent.width
            height: errorText.implicitHeight + 24
            radius: 10
            color: OrvexTheme.palette.fill
            border.width: 1
            border.color: OrvexTheme.palette.danger
            Text {
                id: errorText
                x: 14
                y: 12
                width: parent.width - 28
                wrapMode: Text.Wrap
                text: examples.error
                font.pixelSize: 13
                color: OrvexTheme.palette.danger
            }
        }

        HalvekCameraFrame {
            visible: examples.streamUrl.length > 0
            width: parent.width
            height: 300
            streamKey: "halvek-example-stream"
            source: examples.streamUrl
            active: visible && panel.visible
            waitingText: examples.streamWaitingText
            failureText: examples.streamWaitingText
        }

        Repeater {
            model: examples.examples
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool running: index === examples.runningIndex

                width: column.width
                height: 64
                radius: 12
                color: OrvexTheme.palette.surface
                border.width: 1
                border.color: OrvexTheme.palette.border

                Column {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32 - button.width
                    spacing: 4
                    Text {
                        text: row.modelData.title
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                    }
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        text: row.modelData.description
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textTertiary
                    }
                }
                WorkbenchPillButton {
                    id: button
                    objectName: row.modelData.key
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    label: row.running ? "停止" : "启动"
                    variant: row.running ? WorkbenchPillVariant.Neutral : WorkbenchPillVariant.Primary
                    onPressed: examples.busy ? null : () => examples.startToggle(row.index)
                }
            }
        }

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: "示例运行在机器人自带的 ROS 2 工作空间中，同一时刻只运行一个。"
            font.pixelSize: 12
            color: OrvexTheme.palette.textTertiary
        }
    }
}
