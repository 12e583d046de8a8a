import QtQuick
import OrvexDeck

// One course of the catalogue grid: its picture (loaded in the background at the
// tile's size, a book when it has none or it fails) above its title in up to two
// lines. iOS: a glass surface of radius 12 fading to 0.78 while pressed; Android: a
// Material card with a ripple. A tap calls `onOpen`.
OrvexTapTarget {
    id: card

    property bool isIOS: false
    // {title, imageUrl, detailUri}
    property var product: ({})
    property var onOpen: null

    readonly property bool hasPicture: product.imageUrl !== undefined && product.imageUrl !== ""
    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    readonly property real radius: 12

    semanticLabel: product.title || ""
    borderRadius: radius
    pressedScale: 1
    pointerExitCancelsPress: true
    onTap: onOpen

    MobileGlassSurface {
        visible: card.isIOS
        anchors.fill: parent
        radius: card.radius
        opacity: card.pressed ? 0.78 : 1
    }
    Rectangle {
        visible: !card.isIOS
        anchors.fill: parent
        radius: card.radius
        color: MobileTheme.material.cardColor
        border.width: 1
        border.color: MobileTheme.material.scheme.outlineVariant
    }

    Item {
        anchors.fill: parent
        opacity: card.isIOS && card.pressed ? 0.78 : 1

        Rectangle {
            id: pictureField
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - titleArea.height - 1
            radius: card.radius - 1
            // The highest surface container; the generated schemes leave the containers out,
            // and surfaceVariant is its tone.
            color: card.isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surfaceVariant
            // Square lower corners: the title sits right under the picture.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }

            Image {
                id: picture
                objectName: "mobile-resource-picture"
                anchors.fill: parent
                anchors.margins: 8
                visible: card.hasPicture && status !== Image.Error
                source: card.hasPicture ? card.product.imageUrl : ""
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: true
            }
            Text {
                objectName: "mobile-resource-book"
                anchors.centerIn: parent
                visible: !card.hasPicture || picture.status === Image.Error
                font.family: OrvexIcons.family
                font.pixelSize: 34
                text: OrvexIcons.glyph(0xE05E) // book
                color: card.secondary
            }
        }

        Item {
            id: titleArea
            y: parent.height - height
            width: parent.width
            height: 48
            Text {
                objectName: "mobile-resource-title"
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                text: card.product.title || ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: card.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
            }
        }
    }

    // The Material ripple: a circle growing from the press.
    Rectangle {
        id: ripple
        visible: !card.isIOS
        anchors.fill: parent
        radius: card.radius
        color: MobileTheme.material.scheme.onSurface
        opacity: card.pressed ? 0.1 : 0
        Behavior on opacity { NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : 150 } }
    }
}
