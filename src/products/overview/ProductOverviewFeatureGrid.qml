import QtQuick
import OrvexDeck

// Facts about a device in a responsive grid inside one rounded frame: 4 columns from
// 880 wide, 2 from 520, else 1. Cells of a row share the tallest one's height; a row
// that is not full is completed with empty slots. Neighbouring cells share one divider.
//
// `features` are plain objects {icon, label, value, onTap}; one with onTap is editable.
Item {
    id: grid

    property var features: []

    readonly property int columns: ProductOverviewGrid.columnsFor(width)
    readonly property var cells: ProductOverviewGrid.cells(features ? features.length : 0, columns)
    readonly property int rows: Math.ceil(cells.length / columns)

    objectName: "product-overview-feature-grid"
    implicitHeight: frame.height

    OrvexSoftShadow {
        width: frame.width
        height: frame.height
        cornerRadius: 12
        verticalOffset: 2
        blurRadius: 6
        color: Qt.rgba(OrvexTheme.palette.shadowSoft.r, OrvexTheme.palette.shadowSoft.g,
                       OrvexTheme.palette.shadowSoft.b, 0.22)
    }

    Rectangle {
        id: frame
        objectName: "product-overview-feature-frame"
        width: grid.width
        height: Math.max(2, rowColumn.height + 2)
        radius: 12
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
        clip: true

        Column {
            id: rowColumn
            x: 1
            y: 1
            width: frame.width - 2

            Repeater {
                model: grid.rows
                delegate: Row {
                    id: row
                    required property int index
                    readonly property int rowIndex: index
                    property real tallest: 0

                    function measure() {
                        let h = 0
                        for (let i = 0; i < cellRepeater.count; ++i) {
                            const cell = cellRepeater.itemAt(i)
                            if (cell)
                                h = Math.max(h, cell.implicitHeight)
                        }
                        tallest = h
                    }

                    objectName: "product-overview-feature-row"
                    width: rowColumn.width
                    height: tallest

                    Repeater {
                        id: cellRepeater
                        model: grid.columns
                        delegate: ProductOverviewFeatureCell {
                            required property int index
                            readonly property var slot: grid.cells[row.rowIndex * grid.columns + index]
                            width: row.width / grid.columns
                            height: row.height
                            feature: slot && slot.feature >= 0 ? grid.features[slot.feature] : null
                            rightDivider: slot ? slot.rightDivider : false
                            bottomDivider: slot ? slot.bottomDivider : false
                            onImplicitHeightChanged: row.measure()
                            Component.onCompleted: row.measure()
                        }
                    }
                }
            }
        }
    }
}
