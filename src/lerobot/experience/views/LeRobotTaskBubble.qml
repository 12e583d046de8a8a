import QtQuick
import OrvexDeck

// The task being demonstrated: the caption "任务" over its text, on the secondary surface.
Rectangle {
    id: bubble

    property string text

    implicitHeight: column.implicitHeight + 20
    radius: 10
    color: OrvexTheme.palette.fill

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 4
        Text {
            text: "任务"
            font.pixelSize: 11
            color: OrvexTheme.palette.textTertiary
        }
        Text {
            objectName: "lerobot-task-bubble-text"
            width: parent.width
            wrapMode: Text.Wrap
            text: bubble.text
            font.pixelSize: 13
            color: OrvexTheme.palette.textPrimary
        }
    }
}
