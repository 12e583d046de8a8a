import QtQuick
import OrvexDeck

// A figure of the dataset's summary: a 122-wide tile, the label over the value.
Rectangle {
    id: metric

    property string label
    property string value

    width: 122
    height: column.implicitHeight + 20
    radius: 8
    color: OrvexTheme.palette.fill
    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 4
        Text {
            width: parent.width
            text: metric.label
            font.pixelSize: 11
            color: OrvexTheme.palette.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            width: parent.width
            text: metric.value
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.family: "monospace"
            color: OrvexTheme.palette.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
