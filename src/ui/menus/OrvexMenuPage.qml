import QtQuick
import OrvexDeck

// What a menu route shows: the surface next to its anchor, placed by OrvexMenuLayout.
// The rest of the page lets taps through to the route's barrier.
Item {
    id: page

    // The anchor in window coordinates.
    property rect anchor
    // Normalised entries.
    property var entries: []
    property real preferredWidth: 220

    readonly property rect _anchorHere: {
        const topLeft = mapFromItem(null, anchor.x, anchor.y)
        return Qt.rect(topLeft.x, topLeft.y, anchor.width, anchor.height)
    }
    readonly property var placement: OrvexMenuLayout.place(_anchorHere, Qt.size(width, height), entries, preferredWidth)
    readonly property alias surface: surface

    anchors.fill: parent

    OrvexMenuSurface {
        id: surface
        x: page.placement.left
        y: page.placement.top
        width: page.placement.width
        maxHeight: page.placement.maxHeight
        height: implicitHeight
        entries: page.entries
        onChosen: value => OrvexModalRoute.close(value)
    }
}
