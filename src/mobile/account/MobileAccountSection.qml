import QtQuick
import OrvexDeck

// A titled group of account rows: the title in 13-point semi-bold secondary colour,
// then the rows on glass (iOS, radius 20) or a card (Android), with a 1-point divider
// between consecutive rows, inset 56 at the start and 16 at the end.
Column {
    id: section

    property bool isIOS: false
    property string title
    default property alias rows: holder.data

    spacing: 8

    Text {
        x: 4
        text: section.title
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: section.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    }
    Item {
        width: section.width
        height: holder.height

        MobileGlassSurface {
            anchors.fill: parent
            visible: section.isIOS
            radius: 20
        }
        MobileCard {
            anchors.fill: parent
            visible: !section.isIOS
            radius: 16
        }
        Column {
            id: holder
            width: parent.width
        }
        // The dividers between the shown rows.
        Repeater {
            model: holder.visibleChildren.length > 1 ? holder.visibleChildren.length - 1 : 0
            Rectangle {
                required property int index
                x: 56
                y: holder.visibleChildren[index + 1] ? holder.visibleChildren[index + 1].y : 0
                width: section.width - 56 - 16
                height: 1
                color: section.isIOS ? MobileTheme.ios.separator
                                     : Qt.alpha(MobileTheme.material.scheme.outlineVariant, 0.7)
            }
        }
    }
}
