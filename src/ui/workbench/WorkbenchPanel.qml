import QtQuick
import OrvexDeck

// One workbench page: a 22 px title with an optional trailing view (a Component) and,
// 22 below, the body (the children), which fills the remaining height.
Item {
    id: panel

    property string title
    property Component trailing: null
    default property alias body: bodyBox.data

    Item {
        id: headerRow
        x: 28
        y: 26
        width: panel.width - 56
        height: Math.max(titleText.implicitHeight, trailingSlot.height)

        Text {
            id: titleText
            objectName: "workbench-panel-title"
            anchors.left: parent.left
            anchors.right: trailingSlot.item ? trailingSlot.left : parent.right
            anchors.rightMargin: trailingSlot.item ? 16 : 0
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: panel.title
            font.pixelSize: 22
            font.weight: Font.DemiBold
            font.letterSpacing: 0
            color: OrvexTheme.palette.textPrimary
        }
        Loader {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: panel.trailing
        }
    }

    Item {
        id: bodyBox
        objectName: "workbench-panel-body"
        x: 28
        y: headerRow.y + headerRow.height + 22
        width: panel.width - 56
        height: Math.max(0, panel.height - y - 24)
    }
}
