import QtQuick
import OrvexDeck

// One course of the catalogue: its picture on a light field, its title and an arrow
// that lights up under the pointer. 240 high; the owner gives the width (at most 270).
OrvexTapTarget {
    id: card

    // {title, imageUrl, detailUri}
    property var product
    property var onOpen: null

    height: 240
    semanticLabel: product ? product.title : ""
    borderRadius: 8
    pressedScale: 0.98
    onTap: onOpen

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    Rectangle {
        anchors.fill: parent
        radius: 8
        clip: true
        color: card.hovered ? OrvexTheme.palette.fillStrong : OrvexTheme.palette.fill
        border.color: OrvexTheme.palette.border

        Rectangle {
            id: pictureField
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 54 - 1
            color: "#eef0f3"
            Image {
                id: picture
                objectName: "resource-product-picture"
                anchors.fill: parent
                anchors.margins: 10
                visible: card.product && card.product.imageUrl !== ""
                source: card.product && card.product.imageUrl !== "" ? card.product.imageUrl : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Text {
                objectName: "resource-product-placeholder"
                anchors.centerIn: parent
                visible: !picture.visible || picture.status === Image.Error
                font.family: OrvexIcons.family
                font.pixelSize: picture.visible ? 36 : 40
                text: OrvexIcons.glyph(0xE2D6)
                color: "#a3a8b0"
            }
        }

        Item {
            y: parent.height - 54
            width: parent.width
            height: 54
            Text {
                objectName: "resource-product-title"
                x: 12
                width: parent.width - 12 - 18 - 16
                anchors.verticalCenter: parent.verticalCenter
                text: card.product ? card.product.title : ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(0xE06F)
                color: card.hovered ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
            }
        }
    }
}
