import QtQuick
import OrvexDeck

// The explore tab's featured card, pressable as a whole: a 1.6 : 1 picture (or a
// placeholder when there is none or it fails to load), the category in the accent
// colour, the title and the summary.
OrvexTapTarget {
    id: card

    // An explore item ({title, link, summary, image, category, replyCount}).
    property var item: ({})
    property bool isIOS: false
    property var onOpen: null

    readonly property var _tokens: MobileTheme.material.tokens
    readonly property color _cardColor: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.cardColor

    objectName: "mobile-explore-hero"
    semanticLabel: item.title || ""
    pressedScale: 0.975
    borderRadius: 20
    implicitHeight: column.implicitHeight
    onTap: typeof onOpen === "function" ? () => card.onOpen(card.item) : null

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: card._cardColor
        border.width: card.isIOS ? 0 : 1
        border.color: MobileTheme.material.cardBorder
    }
    Column {
        id: column
        width: card.width
        Item {
            id: pictureArea
            width: parent.width
            height: width / 1.6
            clip: true
            Rectangle {
                objectName: "mobile-explore-hero-placeholder"
                anchors.fill: parent
                visible: picture.status !== Image.Ready
                radius: 20
                color: Qt.rgba(0xF8 / 255, 0x92 / 255, 0x32 / 255, 0.14)
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 44
                    text: OrvexIcons.glyph(0xE0F6) // image
                    color: "#F89232"
                }
            }
            Image {
                id: picture
                objectName: "mobile-explore-hero-picture"
                anchors.fill: parent
                source: card.item.image || ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                visible: status === Image.Ready
            }
        }
        Item { width: 1; height: 14 }
        Column {
            x: 16
            width: parent.width - 32
            spacing: 6
            Text {
                objectName: "mobile-explore-hero-category"
                visible: text.length > 0
                width: parent.width
                text: card.item.category || ""
                font.pixelSize: 12
                font.weight: Font.Bold
                color: "#F89232"
            }
            Text {
                objectName: "mobile-explore-hero-title"
                width: parent.width
                text: card.item.title || ""
                font.pixelSize: 22
                font.weight: Font.Bold
                color: card._tokens.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                visible: text.length > 0
                width: parent.width
                text: card.item.summary || ""
                font.pixelSize: 14
                color: card._tokens.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Item { width: 1; height: 16 }
    }
}
