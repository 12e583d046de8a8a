import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// Tutorial pictures with captions, in two columns once the width reaches
// twoColumnMinWidth and there are at least two items, else one; tiles wrap 12 apart.
// Each item: {id, imageAsset, title, description, semanticLabel (or null), aspectRatio,
// fit (an Image.fillMode), maxImageHeight}.
Item {
    id: gallery

    property var items: []
    property bool framed: false
    property real twoColumnMinWidth: 620

    readonly property int count: items ? items.length : 0
    readonly property int columns: count >= 2 && width >= twoColumnMinWidth ? 2 : 1
    readonly property real tileWidth: columns === 2 ? (width - 12) / 2 : width

    implicitHeight: count === 0 ? 0 : flow.implicitHeight
    height: implicitHeight
    visible: count > 0

    component Tile: Item {
        id: tile

        required property var item
        property bool framed: false
        readonly property real pad: framed ? 10 : 0
        readonly property real pictureWidth: Math.max(0, width - 2 * pad)
        readonly property real pictureHeight: Math.max(120, Math.min(item.maxImageHeight ?? 300,
                                                                     pictureWidth / (item.aspectRatio || 4 / 3)))
        readonly property var _descriptionStyle: OrvexTextStyles.style(12, Font.Normal, 0, 1.4)

        objectName: "product-tutorial-" + item.id
        implicitHeight: column.implicitHeight + 2 * pad
        Accessible.role: Accessible.Graphic
        Accessible.name: item.semanticLabel ? item.semanticLabel : item.title + "。" + item.description

        Rectangle {
            anchors.fill: parent
            visible: tile.framed
            radius: 10
            color: OrvexTheme.palette.fill
            border.width: 1
            border.color: OrvexTheme.palette.border
        }
        Column {
            id: column
            x: tile.pad
            y: tile.pad
            width: tile.pictureWidth

            // Clipped to its rounded corners through a mask: the picture is still, so the
            // layer is drawn once.
            Rectangle {
                id: picture
                objectName: "product-tutorial-picture"
                width: tile.pictureWidth
                height: tile.pictureHeight
                radius: 8
                color: "#1C1C1E"
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: picture.width; height: picture.height; radius: 8 }
                }
                Image {
                    Accessible.ignored: true
                    anchors.fill: parent
                    source: tile.item.imageAsset ? (String(tile.item.imageAsset).indexOf(":") > 0
                                                    ? tile.item.imageAsset : "qrc:/OrvexDeck/" + tile.item.imageAsset) : ""
                    fillMode: tile.item.fit ?? Image.PreserveAspectCrop
                    horizontalAlignment: Image.AlignHCenter
                    verticalAlignment: Image.AlignVCenter
                    asynchronous: true
                }
            }
            Item { width: 1; height: 9 }
            Text {
                Accessible.ignored: true
                width: parent.width
                wrapMode: Text.Wrap
                text: tile.item.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 0
                color: OrvexTheme.palette.textPrimary
            }
            Item { width: 1; height: 3 }
            Text {
                Accessible.ignored: true
                width: parent.width
                wrapMode: Text.Wrap
                text: tile.item.description
                font: tile._descriptionStyle.font
                lineHeightMode: Text.FixedHeight
                lineHeight: tile._descriptionStyle.lineHeight
                color: OrvexTheme.palette.textSecondary
            }
        }
    }

    Flow {
        id: flow
        width: gallery.width
        spacing: 12

        Repeater {
            model: gallery.count
            delegate: Tile {
                required property int index
                width: gallery.tileWidth
                height: implicitHeight
                item: gallery.items[index]
                framed: gallery.framed
            }
        }
    }
}
