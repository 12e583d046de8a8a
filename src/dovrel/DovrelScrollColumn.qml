import QtQuick

// A humanoid panel's body: its items in a column that scrolls vertically when taller
// than the panel, with room below the last one.
Flickable {
    id: scroller

    default property alias content: column.data
    property alias spacing: column.spacing

    clip: true
    contentWidth: width
    contentHeight: column.height + 24
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    Column {
        id: column
        width: scroller.width
    }
}
