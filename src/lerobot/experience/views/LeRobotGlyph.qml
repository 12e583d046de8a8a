import QtQuick
import OrvexDeck

// One glyph of the icon font.
Text {
    property int glyph: 0
    property real size: 16

    font.family: OrvexIcons.family
    font.pixelSize: Math.round(size)
    text: glyph > 0 ? OrvexIcons.glyph(glyph) : ""
    color: OrvexTheme.palette.textSecondary
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}
