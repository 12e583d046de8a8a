import QtQuick
import OrvexDeck

// A side panel's figure: its label over the value, the value in the accent colour when
// it is the one to notice.
Column {
    id: metric

    property string label
    property string value
    property bool highlight: false

    spacing: 2
    Text {
        width: parent.width
        text: metric.label
        font.pixelSize: 12
        color: OrvexTheme.palette.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        width: parent.width
        text: metric.value
        font.pixelSize: 22
        font.family: "monospace"
        color: metric.highlight ? OrvexTheme.palette.accent : OrvexTheme.palette.textPrimary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
