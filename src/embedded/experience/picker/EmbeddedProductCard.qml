import QtQuick
import OrvexDeck

// One board product of the picker: its picture, title and generation. A product with
// no target of a known chip is dimmed, marked "即将支持" and cannot be picked. A hidden
// card keeps its place while the hub's card flight lands on it.
WorkbenchHoverable {
    id: card

    // embeddedProduct
    property var product
    property bool hidden: false
    // Set only on the card the hub's flight returns to.
    property var heroKey: null
    // (product, rectangle in window coordinates or null); null: the card is disabled.
    property var onSelect: null

    readonly property bool available: typeof onSelect === "function"
    readonly property string title: product ? product.title : ""
    readonly property string generation: product ? product.generation : ""
    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    objectName: product ? "embedded-product-" + product.id : "embedded-product"
    opacity: hidden ? 0 : 1
    borderRadius: 12
    semanticLabel: available ? title : title + "，即将支持"
    onTap: available ? () => card._handleTap() : null

    function _handleTap() {
        const laidOut = card.width > 0 && card.height > 0 && card.Window.window !== null
        const topLeft = laidOut ? card.mapToItem(null, 0, 0) : null
        const rectangle = laidOut ? Qt.rect(topLeft.x, topLeft.y, card.width, card.height) : null
        card.onSelect(card.product, rectangle)
    }

    Item {
        width: card.width
        height: card.height

        // The hover shadow: two soft layers, drawn only while it shows.
        Rectangle {
            objectName: "embedded-product-card-shadow"
            anchors.fill: frame
            anchors.topMargin: 6
            anchors.bottomMargin: -8
            anchors.leftMargin: -2
            anchors.rightMargin: -2
            radius: 14
            color: OrvexTheme.palette.shadowSoft
            opacity: card.hovered ? 0.5 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: card._changeMs; easing.type: Easing.OutCubic } }
        }

        Rectangle {
            id: frame
            objectName: "embedded-product-card-frame"
            anchors.fill: parent
            radius: 12
            color: OrvexTheme.palette.surface
            border.width: 1
            border.color: card.hovered
                          ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.76)
                          : OrvexTheme.palette.border
            Behavior on border.color { ColorAnimation { duration: card._changeMs } }

            Rectangle {
                id: pictureWell
                x: 10
                y: 10
                width: parent.width - 20
                height: parent.height - 20 - textBlock.height - 10
                radius: 9
                color: OrvexTheme.palette.fill

                ProductImage {
                    objectName: "embedded-product-image"
                    anchors.fill: parent
                    anchors.margins: 14
                    opacity: card.available ? 1 : 0.45
                    source: card.product ? card.product.image : ""
                    fit: DeviceProductImageFit.Contain
                    fallback: Component {
                        Item {
                            Text {
                                objectName: "embedded-product-placeholder"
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

            Item {
                id: textBlock
                x: 14
                y: parent.height - height - 12
                width: parent.width - 28
                height: Math.max(titleColumn.height, pill.visible ? pill.height : 0)

                Column {
                    id: titleColumn
                    width: parent.width - (pill.visible ? pill.width + 8 : 0)
                    spacing: 2
                    Text {
                        objectName: "embedded-product-title"
                        width: parent.width
                        text: card.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: card.available ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textSecondary
                    }
                    Text {
                        objectName: "embedded-product-generation"
                        visible: card.generation.length > 0
                        width: parent.width
                        text: card.generation
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textTertiary
                    }
                }
                ProductStatusPill {
                    id: pill
                    objectName: "embedded-product-soon"
                    visible: !card.available
                    anchors.right: parent.right
                    anchors.verticalCenter: titleColumn.verticalCenter
                    label: "即将支持"
                }
            }
        }
    }
}
