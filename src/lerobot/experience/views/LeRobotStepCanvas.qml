import QtQuick
import OrvexDeck

// A step's scrolling canvas: the title, the subtitle, then the step's views, at most
// 880 wide and aligned to the top left.
Flickable {
    id: canvas

    property string title
    property string subtitle
    default property alias children: holder.data

    objectName: "lerobot-step-" + title + "-canvas"
    clip: true
    contentWidth: width
    contentHeight: column.height + 40
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: 20
        y: 20
        width: Math.min(880, canvas.width - 40)
        spacing: 14

        Text {
            width: parent.width
            text: canvas.title
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            width: parent.width
            text: canvas.subtitle
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
        Column {
            id: holder
            width: parent.width
            spacing: 12
        }
    }
}
