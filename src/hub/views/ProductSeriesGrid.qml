import QtQuick
import OrvexDeck

// The product series of the connect-new-device page, three to a row; a picked series
// goes back through onSelected.
Flickable {
    id: grid

    property var series: []
    property var onSelected: null

    readonly property real _cardWidth: Math.max(0, (width - 2 * 18) / 3)

    objectName: "product-series-grid"
    contentHeight: flow.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Flow {
        id: flow
        width: grid.width
        spacing: 18
        Repeater {
            model: grid.series
            ProductSeriesCard {
                required property var modelData
                series: modelData
                width: grid._cardWidth
                height: width * 9 / 16
                onChosen: chosen => { if (typeof grid.onSelected === "function") grid.onSelected(chosen) }
            }
        }
    }
}
