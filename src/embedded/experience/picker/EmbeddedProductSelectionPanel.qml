import QtQuick
import OrvexDeck

// The page on which the user picks a board product: the boards catalog of the chosen
// hub series, searched and grouped by category, one card per product. The hub creates
// it with `host` {onBack, onSelected, seriesId, seriesTitle, heroProduct, heroKey} and
// receives the pick through host.onSelected({productId, product, presentation,
// rectangle, imageFillsCard, titleSize, subtitle}).
Item {
    id: page

    required property var host
    // EmbeddedCatalogSourceHandle; null: the application's own source.
    property var catalogSource: null

    readonly property alias model: selection
    readonly property string heroProductId: host && host.heroProduct && host.heroProduct.id ? host.heroProduct.id : ""

    objectName: "embedded-product-selection"

    function _select(product, rectangle) {
        if (!host || typeof host.onSelected !== "function")
            return
        host.onSelected({
            productId: product.id,
            product: product,
            presentation: product.presentation,
            rectangle: rectangle,
            imageFillsCard: false,
            titleSize: 16,
            subtitle: product.generation.length > 0 ? product.generation : null,
        })
    }

    EmbeddedProductSelectionModel {
        id: selection
        catalogSource: page.catalogSource
        seriesId: page.host && page.host.seriesId ? String(page.host.seriesId) : ""
    }

    OrvexPlainTextEditingController {
        id: searchController
    }

    Item {
        id: header
        x: 28
        y: 24
        width: page.width - 56
        height: 44

        ProductExperienceBackButton {
            id: back
            objectName: "embedded-selection-back"
            anchors.verticalCenter: parent.verticalCenter
            onPressed: () => { if (page.host && typeof page.host.onBack === "function") page.host.onBack() }
        }
        Text {
            objectName: "embedded-selection-title"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: page.host && page.host.seriesTitle ? page.host.seriesTitle : "嵌入式系列"
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
    }

    Item {
        id: body
        x: 28
        y: header.y + header.height + 20
        width: page.width - 56
        height: Math.max(0, page.height - y)

        OrvexSpinner {
            objectName: "embedded-catalog-loading"
            visible: selection.loading
            anchors.centerIn: parent
            size: 28
        }

        ProductExperiencePanel {
            objectName: "embedded-catalog-failure"
            visible: !selection.loading && selection.error.length > 0
            anchors.centerIn: parent
            width: Math.min(parent.width, 460)
            padding: 24
            Column {
                width: parent.width
                spacing: 16
                Text {
                    objectName: "embedded-catalog-error"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: selection.error
                    font.pixelSize: 14
                    color: OrvexTheme.palette.danger
                }
                WorkbenchPillButton {
                    objectName: "embedded-catalog-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "重试"
                    onPressed: selection.loading ? null : () => selection.load()
                }
            }
        }

        OrvexEmptyState {
            objectName: "embedded-catalog-empty"
            visible: !selection.loading && selection.error.length === 0 && selection.catalogEmpty
            anchors.fill: parent
            icon: 0xE0F7
            title: "产品目录为空"
            message: "目录加载后产品会显示在这里。"
        }

        Flickable {
            id: list
            objectName: "embedded-product-grid"
            visible: !selection.loading && selection.error.length === 0 && !selection.catalogEmpty
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height + 28
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: list.width
                // What follows the search field starts 22 below it; each part says so
                // itself, so that an empty group takes no room.
                readonly property real gap: 22

                OrvexDissolveSearchField {
                    objectName: "embedded-product-search"
                    width: Math.min(420, column.width)
                    controller: searchController
                    hintText: "搜索产品、版本或控制器"
                    inputKey: "embedded-product-search-input"
                    clearButtonKey: "embedded-product-search-clear"
                    clearEffectKey: "embedded-product-search-clear-effect"
                    onChanged: text => selection.setSearchText(text)
                }

                Column {
                    objectName: "embedded-product-search-empty"
                    visible: selection.groups.shownCount === 0
                    width: column.width
                    topPadding: column.gap + 36
                    spacing: 8
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: OrvexIcons.family
                        font.pixelSize: 34
                        text: OrvexIcons.glyph(0xE4AD)
                        color: OrvexTheme.palette.textTertiary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "没有找到匹配的产品"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "试试产品名称、版本或控制器型号"
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                    }
                }

                Repeater {
                    model: selection.groups
                    delegate: Item {
                        id: group

                        required property string groupId
                        required property string title
                        // Whether the search matches any of its cards. A group it misses
                        // folds away as it was, but stays visible: hiding it would walk all
                        // its cards again when it shows.
                        required property bool shown
                        // Every card of the group; the search only moves them between
                        // slots, so a group it empties and refills builds nothing.
                        required property EmbeddedProductTileList tiles

                        objectName: "embedded-product-group-" + groupId
                        width: column.width
                        height: shown ? groupColumn.y + groupColumn.height : 0
                        opacity: shown ? 1 : 0

                        Column {
                            id: groupColumn
                            y: column.gap
                            width: parent.width
                            spacing: 12

                            Text {
                                objectName: "embedded-product-group-title"
                                text: group.title
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: OrvexTheme.palette.textPrimary
                            }
                            OrvexFilteredReflowGrid {
                                width: parent.width
                                height: implicitHeight
                                model: group.tiles
                                count: group.tiles ? group.tiles.shownCount : 0
                                active: group.shown
                                itemHeight: 236
                                itemWidth: 258
                                maxColumns: 6
                                spacing: 18
                                runSpacing: 18
                                delegate: EmbeddedProductCard {
                                    property var itemData
                                    product: itemData ? itemData.product : null
                                    hidden: itemData !== undefined && itemData !== null && page.heroProductId.length > 0
                                            && itemData.id === page.heroProductId
                                    heroKey: hidden && page.host ? page.host.heroKey : null
                                    onSelect: itemData && itemData.enabled ? (product, rectangle) => page._select(product, rectangle) : null
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
