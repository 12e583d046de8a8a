import QtQuick
import OrvexDeck

// A web or file search's results: one row per result (title, source, an open glyph
// when it has an address), which opens the address; rows without one cannot be tapped.
Column {
    id: list

    property var results: []
    property var onOpen: null

    objectName: "agent-provider-web-results"

    Repeater {
        model: list.results.length
        delegate: Column {
            id: entry
            required property int index
            readonly property var result: list.results[index]
            width: list.width

            OrvexTapTarget {
                objectName: "agent-provider-web-result-" + entry.index
                width: parent.width
                height: row.implicitHeight + 12
                borderRadius: 6
                pressedScale: 0.98
                semanticLabel: entry.result.title
                onTap: entry.result.url !== "" && typeof list.onOpen === "function"
                    ? () => list.onOpen(entry.result.url) : null

                Row {
                    id: row
                    x: 4
                    y: 6
                    width: parent.width - 8
                    spacing: 9
                    Text {
                        font.family: OrvexIcons.family
                        font.pixelSize: 16
                        text: OrvexIcons.glyph(0xE102)
                        color: OrvexTheme.palette.textSecondary
                    }
                    Column {
                        width: parent.width - 25 - (open.visible ? 22 : 0)
                        Text {
                            width: parent.width
                            text: entry.result.title
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: OrvexTheme.palette.textPrimary
                        }
                        Text {
                            visible: entry.result.source !== ""
                            width: parent.width
                            text: entry.result.source
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            color: OrvexTheme.palette.textSecondary
                        }
                    }
                    Text {
                        id: open
                        visible: entry.result.url !== ""
                        font.family: OrvexIcons.family
                        font.pixelSize: 14
                        text: OrvexIcons.glyph(0xE0B9)
                        color: OrvexTheme.palette.textTertiary
                    }
                }
            }
            Item {
                visible: entry.index < list.results.length - 1
                width: parent.width
                height: 1
                Rectangle { width: parent.width; height: 0.5; color: OrvexTheme.palette.separator }
            }
        }
    }
}
