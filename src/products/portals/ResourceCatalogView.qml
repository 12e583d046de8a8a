import QtQuick
import OrvexDeck

// The course catalogue of the selected category: a spinner on the first load, the
// unavailable view without a catalogue, else the header, the stale-catalogue banner and
// the product groups with their cards.
Item {
    id: catalog
    objectName: "resource-catalog-view"

    property var controller: null

    readonly property var selected: controller ? controller.selectedCatalog : null
    readonly property bool hasSelected: selected !== undefined && selected !== null
    // "spinner", "unavailable" or "catalog".
    readonly property string state_: !controller ? "unavailable"
        : !controller.hasCatalogs && controller.loading ? "spinner"
        : (!controller.hasCatalogs && controller.hasError) || !hasSelected ? "unavailable"
        : "catalog"

    OrvexSpinner {
        objectName: "resource-catalog-spinner"
        visible: catalog.state_ === "spinner"
        anchors.centerIn: parent
        size: 28
        strokeWidth: 2.5
    }

    Column {
        objectName: "resource-catalog-unavailable"
        visible: catalog.state_ === "unavailable"
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 30
            text: OrvexIcons.glyph(0xE193)
            color: OrvexTheme.palette.textSecondary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "课程目录暂时无法获取"
            font.pixelSize: 13
            color: OrvexTheme.palette.textPrimary
        }
        OrvexIconButton {
            objectName: "resource-catalog-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            icon: 0xE145
            tooltip: "重新获取"
            onPressed: catalog.controller ? () => catalog.controller.refresh() : null
        }
    }

    Item {
        objectName: "resource-catalog-body"
        visible: catalog.state_ === "catalog"
        anchors.fill: parent

        OrvexProgressBar {
            objectName: "resource-catalog-progress"
            visible: catalog.controller !== null && catalog.controller.loading
            width: parent.width
            height: 2
            color: OrvexTheme.palette.accent
            semanticLabel: "进度"
        }

        Item {
            id: header
            x: 28
            y: 26
            width: parent.width - 56
            height: Math.max(titleColumn.implicitHeight, refreshButton.height)
            Column {
                id: titleColumn
                width: parent.width - refreshButton.width - 12
                spacing: 4
                Text {
                    objectName: "resource-catalog-title"
                    width: parent.width
                    elide: Text.ElideRight
                    text: catalog.hasSelected ? catalog.selected.name : ""
                    font.pixelSize: 22
                    font.bold: true
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    objectName: "resource-catalog-summary"
                    width: parent.width
                    elide: Text.ElideRight
                    text: catalog.hasSelected
                          ? catalog.selected.groups.length + " 个分组 · " + catalog.selected.productCount + " 个产品课程" : ""
                    font: OrvexTextStyles.style(12.5, Font.Normal, 0).font
                    color: OrvexTheme.palette.textSecondary
                }
            }
            OrvexIconButton {
                id: refreshButton
                objectName: "resource-catalog-refresh"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: 0xE145
                tooltip: "重新获取课程目录"
                onPressed: catalog.controller && !catalog.controller.loading ? () => catalog.controller.refresh() : null
            }
        }

        Rectangle {
            id: banner
            objectName: "resource-catalog-banner"
            visible: catalog.controller !== null && catalog.controller.hasError
            x: header.x
            y: header.y + header.height + 14
            width: header.width
            height: visible ? 38 : 0
            radius: 10
            color: OrvexTheme.palette.warningBackground
            border.color: OrvexTheme.palette.warningBorder
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    font.family: OrvexIcons.family
                    font.pixelSize: 15
                    text: OrvexIcons.glyph(0xE193)
                    color: OrvexTheme.palette.warning
                }
                Text {
                    text: "更新失败，当前显示上次获取的目录。"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textPrimary
                }
            }
        }

        Item {
            id: bodyArea
            x: header.x
            y: banner.y + banner.height + 16
            width: header.width
            height: parent.height - y

            Text {
                objectName: "resource-catalog-empty"
                visible: catalog.hasSelected && catalog.selected.productCount === 0
                anchors.centerIn: parent
                text: "该专区暂时没有可用课程"
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }

            Flickable {
                id: scroller
                objectName: "resource-catalog-scroll"
                visible: catalog.hasSelected && catalog.selected.productCount > 0
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width
                contentHeight: groupsColumn.implicitHeight

                readonly property int columns: Math.max(1, Math.ceil((width + 12) / (270 + 12)))
                readonly property real cardWidth: Math.min(270, (width - (columns - 1) * 12) / columns)

                Column {
                    id: groupsColumn
                    width: scroller.width
                    Repeater {
                        model: catalog.hasSelected ? catalog.selected.groups : []
                        delegate: Column {
                            id: groupColumn
                            required property var modelData
                            required property int index
                            width: groupsColumn.width
                            spacing: 10
                            Text {
                                objectName: "resource-group-title-" + groupColumn.index
                                text: groupColumn.modelData.title
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: OrvexTheme.palette.textPrimary
                            }
                            Flow {
                                width: parent.width
                                spacing: 12
                                Repeater {
                                    model: groupColumn.modelData.products
                                    delegate: ResourceProductCard {
                                        required property var modelData
                                        required property int index
                                        objectName: "resource-product-" + modelData.detailUri
                                        width: scroller.cardWidth
                                        product: modelData
                                        onOpen: () => catalog.controller.openProductAt(groupColumn.index, index)
                                    }
                                }
                            }
                            Item { width: 1; height: 8 }
                        }
                    }
                }
            }
        }
    }
}
