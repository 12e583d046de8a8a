import QtQuick
import OrvexDeck

// A titled section of a product overview: a small icon and the title above the content.
ProductExperiencePanel {
    id: card

    property int icon: 0
    property string title: ""
    default property alias cardContent: body.data

    objectName: "product-overview-card"
    padding: 18
    implicitHeight: header.height + 12 + body.childrenRect.height + 2 * padding

    Row {
        id: header
        width: card.width - 2 * card.padding
        height: 18
        spacing: 7
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: card.icon > 0
            font.family: OrvexIcons.family
            font.pixelSize: 14
            text: OrvexIcons.glyph(card.icon)
            color: OrvexTheme.palette.textSecondary
        }
        Text {
            objectName: "product-overview-card-title"
            anchors.verticalCenter: parent.verticalCenter
            text: card.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textSecondary
        }
    }
    Item {
        id: body
        y: header.height + 12
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
