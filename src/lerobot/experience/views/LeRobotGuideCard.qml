import QtQuick
import OrvexDeck

// One card of the connection guide: number pill and glyph, title and text.
Rectangle {
    id: guideCard

    property string number
    property int glyph: 0
    property string title
    property string text

    implicitHeight: column.implicitHeight + 28
    radius: 10
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8
        Item {
            width: parent.width
            height: 22
            ProductStatusPill {
                label: guideCard.number
                foreground: OrvexTheme.palette.accent
                background: OrvexTheme.palette.accentSoft
                borderColor: OrvexTheme.palette.accentSoft
            }
            LeRobotGlyph {
                anchors.right: parent.right
                glyph: guideCard.glyph
                size: 18
                color: OrvexTheme.palette.accent
            }
        }
        Text {
            width: parent.width
            text: guideCard.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            width: parent.width
            text: guideCard.text
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
    }
}
