import QtQuick
import OrvexDeck

// A full-size page that scrolls vertically: a header row with an optional leading
// control, the title taking the free width and an optional trailing control; the body below.
Flickable {
    id: page

    property string title
    property Component leading: null
    property Component trailing: null
    default property alias body: bodyHolder.data

    clip: true
    contentWidth: width
    contentHeight: column.height + 56
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: 28
        y: 28
        width: page.width - 56
        spacing: 20

        Row {
            width: parent.width
            height: Math.max(36, titleText.implicitHeight)
            spacing: 12
            Loader {
                id: leadingLoader
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: page.leading
            }
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (leadingLoader.item ? leadingLoader.width + 12 : 0)
                       - (trailingLoader.item ? trailingLoader.width + 12 : 0)
                text: page.title
                font.pixelSize: 24
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
                elide: Text.ElideRight
            }
            Loader {
                id: trailingLoader
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: page.trailing
            }
        }
        Item {
            id: bodyHolder
            width: parent.width
            height: childrenRect.height
        }
    }
}
