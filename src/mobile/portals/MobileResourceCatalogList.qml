import QtQuick
import OrvexDeck

// The selected category's catalogue as one always-scrollable list: its name (with a
// small indicator while a reload runs), then each group's name over a grid of its
// course cards, or "该专区暂时没有可用课程" when it holds none. Grid: as few columns as
// keep tiles at most 250 wide, tiles 190 high, 12 apart, 18 from the sides. Rows are
// made as they scroll into view, so a long catalogue costs only what is shown.
ListView {
    id: list

    property bool isIOS: false
    // {id, name, productCount, groups: [{title, products: [...]}]}, or null.
    property var catalog: null
    property bool reloading: false
    property real bottomInset: 0
    // Called with the group's and the product's index.
    property var onOpen: null

    readonly property real sideMargin: 18
    readonly property real gap: 12
    readonly property real tileHeight: 190
    readonly property int columns: Math.max(1, Math.ceil((width - 2 * sideMargin + gap) / (250 + gap)))
    readonly property real tileWidth: (width - 2 * sideMargin - (columns - 1) * gap) / columns
    readonly property color labelColor: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property color secondaryColor: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant

    // The catalogue the rows were made from; a notification with the same catalogue
    // (a reload starting or ending) keeps the rows and the scroll position, and a new
    // catalogue of the same category keeps the position as far as it can.
    property string _shownKey: ""
    property string _shownId: ""

    function _rowsFor(catalog, columns) {
        const rows = [{ kind: "title" }]
        if (!catalog)
            return rows
        if (catalog.productCount === 0) {
            rows.push({ kind: "empty" })
            return rows
        }
        catalog.groups.forEach((group, groupIndex) => {
            rows.push({ kind: "group", title: group.title, groupIndex: groupIndex })
            for (let start = 0; start < group.products.length; start += columns)
                rows.push({ kind: "tiles", groupIndex: groupIndex, start: start,
                            products: group.products.slice(start, start + columns) })
        })
        return rows
    }

    function _refreshRows() {
        if (width <= 0)
            return
        const key = JSON.stringify(catalog) + "|" + columns
        if (key === _shownKey)
            return
        const id = catalog ? String(catalog.id) : ""
        const sameCategory = id !== "" && id === _shownId
        const keptY = contentY
        _shownKey = key
        _shownId = id
        model = _rowsFor(catalog, columns)
        if (sameCategory)
            contentY = Math.min(keptY, Math.max(originY, contentHeight - height + originY))
    }

    onCatalogChanged: _refreshRows()
    onWidthChanged: _refreshRows()
    Component.onCompleted: _refreshRows()

    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds
    reuseItems: true
    // Rows ahead of the fling are made in the background, before they scroll in.
    cacheBuffer: 1600
    model: []
    footer: Item { width: 1; height: 24 + list.bottomInset }

    delegate: Item {
        id: row
        required property var modelData
        required property int index
        width: list.width
        height: modelData.kind === "title" ? 56
              : modelData.kind === "group" ? 40
              : modelData.kind === "empty" ? Math.max(120, list.height - 56 - 24)
              : list.tileHeight + list.gap

        Row {
            visible: row.modelData.kind === "title"
            x: list.sideMargin
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Text {
                objectName: "mobile-resources-catalogue-name"
                anchors.verticalCenter: parent.verticalCenter
                text: list.catalog ? list.catalog.name : ""
                font.pixelSize: 20
                font.bold: true
                color: list.labelColor
            }
            MobileActivityIndicator {
                objectName: "mobile-resources-reloading"
                anchors.verticalCenter: parent.verticalCenter
                visible: list.reloading
                isIOS: list.isIOS
                width: list.isIOS ? 18 : 16
                height: width
                strokeWidth: 2
            }
        }
        Text {
            objectName: "mobile-resources-group-" + (row.modelData.groupIndex !== undefined ? row.modelData.groupIndex : "")
            visible: row.modelData.kind === "group"
            x: list.sideMargin
            width: list.width - 2 * list.sideMargin
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            text: row.modelData.title || ""
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: list.labelColor
        }
        Text {
            objectName: "mobile-resources-empty"
            visible: row.modelData.kind === "empty"
            anchors.centerIn: parent
            text: "该专区暂时没有可用课程"
            font.pixelSize: 14
            color: list.secondaryColor
        }
        // One card slot per column in every row, so a row handed back by the pool for
        // reuse keeps its cards and only takes new products.
        Repeater {
            model: list.columns
            delegate: MobileResourceProductCard {
                required property int index
                readonly property bool used: row.modelData.kind === "tiles" && index < row.modelData.products.length
                objectName: used ? "mobile-resource-card-" + row.modelData.groupIndex + "-" + (row.modelData.start + index) : ""
                visible: used
                x: list.sideMargin + index * (list.tileWidth + list.gap)
                width: list.tileWidth
                height: list.tileHeight
                isIOS: list.isIOS
                product: used ? row.modelData.products[index] : ({})
                onOpen: () => {
                    if (typeof list.onOpen === "function")
                        list.onOpen(row.modelData.groupIndex, row.modelData.start + index)
                }
            }
        }
    }
}
