import QtQuick
import OrvexDeck

// A full-width card on the card surface with a hairline border and a soft shadow.
Rectangle {
    default property alias content: holder.data
    property real spacing: 16

    implicitHeight: holder.childrenRect.height + 2 * spacing
    radius: 12
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: OrvexTheme.palette.border

    Item {
        id: holder
        x: parent.spacing
        y: parent.spacing
        width: parent.width - 2 * parent.spacing
        height: childrenRect.height
    }
}
