import QtQuick
import OrvexDeck

// A small tile of a side panel: its label over its value; a highlighted value takes the
// accent tone.
Column {
    property string label
    property string value
    property bool highlighted: false

    spacing: 2
    Text {
        width: parent.width
        text: parent.label
        font.pixelSize: 12
        color: OrvexTheme.palette.textSecondary
        elide: Text.ElideRight
    }
    Text {
        width: parent.width
        text: parent.value
        font.pixelSize: 22
        font.family: "monospace"
        color: parent.highlighted ? OrvexTheme.palette.accent : OrvexTheme.palette.textPrimary
        elide: Text.ElideRight
    }
}
