import QtQuick
import OrvexDeck

// The to-do strip above the timeline: "任务 2/3" and the item being worked on.
Item {
    id: strip

    property QtObject colors: null
    property string countText
    property string currentText

    objectName: "mobile-agent-todo-strip"
    implicitHeight: visible ? 5 + row.implicitHeight : 0

    Row {
        id: row
        y: 5
        width: parent.width
        spacing: 6
        Text {
            font.family: OrvexIcons.family
            font.pixelSize: 15
            text: OrvexIcons.glyph(0xE226) // circle-check
            color: strip.colors.secondary
        }
        Text {
            objectName: "mobile-agent-todo-count"
            text: strip.countText
            font.pixelSize: 12
            color: strip.colors.secondary
        }
        Text {
            objectName: "mobile-agent-todo-current"
            width: row.width - x
            text: strip.currentText
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
            color: strip.colors.secondary
        }
    }
}
