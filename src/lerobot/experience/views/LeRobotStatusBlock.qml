import QtQuick
import OrvexDeck

// A full-width message box coloured by its tone: "neutral", "success", "warning" or
// "error". Only warning and error have a border.
Rectangle {
    id: block

    property int glyph: 0
    property string title
    property string text
    property string tone: "neutral"

    readonly property var _palette: OrvexTheme.palette
    readonly property color _glyphColor: tone === "success" ? _palette.success
                                        : tone === "warning" ? _palette.warning
                                        : tone === "error" ? _palette.danger : _palette.textSecondary

    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: tone === "warning" ? _palette.warningBackground : tone === "error" ? _palette.dangerBackground : _palette.fill
    border.width: tone === "warning" || tone === "error" ? 1 : 0
    border.color: tone === "warning" ? _palette.warningBorder : _palette.dangerBorder

    Row {
        id: row
        x: 14
        y: 12
        width: block.width - 28
        spacing: 10

        LeRobotGlyph {
            glyph: block.glyph
            size: 18
            color: block._glyphColor
        }
        Column {
            width: row.width - 28
            spacing: 3
            Text {
                width: parent.width
                text: block.title
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: block._palette.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "lerobot-status-block-text"
                width: parent.width
                visible: text.length > 0
                text: block.text
                font.pixelSize: 13
                color: block._palette.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }
}
