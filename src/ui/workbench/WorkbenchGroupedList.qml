import QtQuick
import OrvexDeck

// A group of rows on one rounded fill, with a divider between every two neighbours
// starting dividerIndent from the left (62: where a WorkbenchListRow's text starts).
// The children are the rows; the group is as high as they need.
Rectangle {
    id: group

    property real dividerIndent: 62
    default property alias rows: column.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    height: implicitHeight
    radius: 14
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border
    clip: true

    Column {
        id: column
        width: group.width
        spacing: 1
        onChildrenChanged: group._widen()
        Component.onCompleted: group._widen()
    }

    function _widen() {
        for (let i = 0; i < column.children.length; ++i)
            column.children[i].width = Qt.binding(() => column.width)
    }

    // Dividers fill the 1 px gaps between the rows.
    Repeater {
        model: Math.max(0, column.visibleChildren.length - 1)
        delegate: Rectangle {
            required property int index
            readonly property Item below: column.visibleChildren[index + 1] ?? null
            objectName: "workbench-grouped-divider"
            x: group.dividerIndent
            y: below ? below.y - 1 : 0
            width: Math.max(0, group.width - group.dividerIndent)
            height: 1
            color: OrvexTheme.palette.separator
        }
    }
}
