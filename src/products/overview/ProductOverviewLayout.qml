import QtQuick
import OrvexDeck

// The page of a product overview: a vertically scrolling column, centred and at most
// 1000 wide, whose sections are stretched to the column's width.
Flickable {
    id: layout

    default property alias sections: column.data
    property real spacing: 16

    objectName: "product-overview-layout"
    clip: true
    contentWidth: width
    contentHeight: column.height + 2 * 24
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    Column {
        id: column
        objectName: "product-overview-column"
        x: (layout.width - width) / 2
        y: 24
        width: Math.max(0, Math.min(1000, layout.width - 2 * 28))
        spacing: layout.spacing

        function stretchSections() {
            for (let i = 0; i < children.length; ++i) {
                const section = children[i]
                section.width = Qt.binding(() => column.width)
            }
        }
        onChildrenChanged: stretchSections()
    }
}
