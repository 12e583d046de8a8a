import QtQuick
import OrvexDeck

// The overview section of a board workbench: the product's picture, title, generation
// and summary, then its technical data as tiles, two to a line from 620 of
// width. Read-only.
WorkbenchPanel {
    id: panel

    // embeddedProduct
    property var product

    readonly property bool hasOverview: product ? product.hasOverview : false
    readonly property bool hasImage: product ? product.image.length > 0 : false
    readonly property var specs: hasOverview ? product.specs : []

    title: "设备概览"

    Text {
        objectName: "embedded-overview-empty"
        visible: !panel.hasOverview
        anchors.centerIn: parent
        text: "该产品暂无详细资料"
        font.pixelSize: 14
        color: OrvexTheme.palette.textSecondary
    }

    Flickable {
        id: scroller
        objectName: "embedded-overview"
        visible: panel.hasOverview
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            x: 6
            y: 6
            width: scroller.width - 12
            spacing: 22

            ProductExperiencePanel {
                objectName: "embedded-overview-header"
                width: content.width
                height: Math.max(panel.hasImage ? 108 : 0, headerText.implicitHeight) + 2 * padding
                padding: 18

                Row {
                    width: parent.width
                    spacing: 20

                    Item {
                        objectName: "embedded-overview-picture"
                        visible: panel.hasImage
                        width: 132
                        height: 108
                        ProductImage {
                            anchors.fill: parent
                            source: panel.product ? panel.product.image : ""
                            fit: DeviceProductImageFit.Contain
                            fallback: Component {
                                Item {
                                    Text {
                                        anchors.centerIn: parent
                                        font.family: OrvexIcons.family
                                        font.pixelSize: 40
                                        text: OrvexIcons.glyph(0xE403)
                                        color: OrvexTheme.palette.textTertiary
                                    }
                                }
                            }
                        }
                    }

                    Column {
                        id: headerText
                        width: parent.width - (panel.hasImage ? 132 + 20 : 0)
                        spacing: 8

                        Row {
                            width: parent.width
                            spacing: 10
                            Text {
                                id: productTitle
                                objectName: "embedded-overview-title"
                                width: Math.min(implicitWidth, parent.width - (generation.visible ? generation.implicitWidth + 10 : 0))
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: panel.product ? panel.product.title : ""
                                font.pixelSize: 20
                                font.weight: Font.DemiBold
                                color: OrvexTheme.palette.textPrimary
                            }
                            Text {
                                id: generation
                                objectName: "embedded-overview-generation"
                                visible: text.length > 0
                                anchors.baseline: productTitle.baseline
                                text: panel.product ? panel.product.generation : ""
                                font.pixelSize: 13
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                        Text {
                            objectName: "embedded-overview-summary"
                            visible: text.length > 0
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: panel.product ? panel.product.summary : ""
                            font.pixelSize: 14
                            lineHeight: 1.35
                            color: OrvexTheme.palette.textSecondary
                        }
                    }
                }
            }

            WorkbenchSectionHeader {
                objectName: "embedded-overview-specs-header"
                visible: panel.specs.length > 0
                width: content.width
                title: "技术参数"
            }

            Grid {
                id: tiles
                objectName: "embedded-overview-specs"
                visible: panel.specs.length > 0
                width: content.width
                columns: width >= 620 ? 2 : 1
                columnSpacing: 14
                rowSpacing: 12

                Repeater {
                    model: panel.specs
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "embedded-spec-" + modelData.label
                        width: tiles.columns === 2 ? (tiles.width - 14) / 2 : tiles.width
                        height: Math.max(label.implicitHeight, value.implicitHeight) + 24
                        radius: 10
                        color: OrvexTheme.palette.surface
                        border.width: 1
                        border.color: OrvexTheme.palette.border

                        Text {
                            id: label
                            objectName: "embedded-spec-label"
                            x: 14
                            y: 12
                            width: 88
                            wrapMode: Text.Wrap
                            text: modelData.label
                            font.pixelSize: 12
                            color: OrvexTheme.palette.textTertiary
                        }
                        Text {
                            id: value
                            objectName: "embedded-spec-value"
                            x: 14 + 88 + 12
                            y: 12
                            width: parent.width - x - 14
                            wrapMode: Text.Wrap
                            text: modelData.value
                            font.pixelSize: 14
                            color: OrvexTheme.palette.textPrimary
                        }
                    }
                }
            }
        }
    }
}
