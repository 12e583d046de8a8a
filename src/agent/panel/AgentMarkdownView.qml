import QtQuick
import OrvexDeck

// A message's Markdown: selectable read-only text blocks, table grids, code blocks and
// rules, one delegate per block. While a reply streams, only the blocks that changed
// are updated; the others keep their delegates.
Column {
    id: view

    property string text
    // Blocks kept elsewhere (a streaming reply's, fed from C++); none: the text's own.
    property QtObject document: null
    property color bodyColor: OrvexTheme.palette.textSecondary
    property color headingColor: OrvexTheme.palette.textPrimary
    property color linkColor: AgentConversationStyle.link
    // Called with the link target when a link is clicked (blank targets are ignored).
    property var onOpenLink: null
    readonly property QtObject blocks: document ? document : own

    objectName: "agent-markdown"
    spacing: 0

    function openLink(target) {
        if (typeof onOpenLink === "function" && String(target).trim() !== "")
            onOpenLink(target)
    }

    AgentMarkdownDocument {
        id: own
        text: view.document ? "" : view.text
    }

    // The style the blocks are written in, on whichever document is shown.
    Binding { target: view.blocks; property: "linkColor"; value: view.linkColor }
    Binding { target: view.blocks; property: "inlineCodeColor"; value: AgentConversationStyle.inlineCodeText }
    Binding { target: view.blocks; property: "inlineCodeBackground"; value: AgentConversationStyle.inlineCodeBackground }
    Binding { target: view.blocks; property: "mutedColor"; value: OrvexTheme.palette.textTertiary }

    Repeater {
        model: view.blocks
        delegate: Item {
            id: blockItem
            required property string blockKind
            required property string html
            required property string code
            required property string label
            required property int indent
            required property int quoteDepth
            required property int headingLevel
            required property var rows
            required property var alignments
            required property int columnCount

            readonly property real inset: indent * 21.6 + quoteDepth * 15.6
            width: view.width
            height: loader.item ? loader.item.height + (loader.item.bottomSpace || 0) + (loader.item.topSpace || 0) : 0

            Rectangle {
                visible: blockItem.quoteDepth > 0
                x: (blockItem.quoteDepth - 1) * 15.6
                width: 2
                height: parent.height
                color: AgentConversationStyle.quoteBar
            }

            Loader {
                id: loader
                x: blockItem.inset
                y: item ? (item.topSpace || 0) : 0
                width: blockItem.width - blockItem.inset
                sourceComponent: blockItem.blockKind === "code" ? codeBlock
                    : blockItem.blockKind === "table" ? tableBlock
                    : blockItem.blockKind === "rule" ? ruleBlock : textBlock
            }

            Component {
                id: textBlock
                TextEdit {
                    readonly property real topSpace: blockItem.headingLevel > 0 && blockItem.headingLevel <= 3 ? 13 : 0
                    readonly property real bottomSpace: blockItem.headingLevel > 0 && blockItem.headingLevel <= 3 ? 6 : 7.7
                    objectName: "agent-markdown-text"
                    width: loader.width
                    text: blockItem.html
                    textFormat: TextEdit.RichText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: blockItem.headingLevel > 0 ? view.headingColor
                         : blockItem.quoteDepth > 0 ? OrvexTheme.palette.textTertiary : view.bodyColor
                    font.pixelSize: [14, 19, 17, 15, 14, 14, 14][blockItem.headingLevel]
                    font.weight: blockItem.headingLevel > 0 ? Font.ExtraBold : Font.Normal
                    selectionColor: OrvexTheme.palette.accentSoft
                    onLinkActivated: link => view.openLink(link)
                    HoverHandler {
                        enabled: parent.hoveredLink !== ""
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }

            Component {
                id: codeBlock
                AgentCodeBlock {
                    readonly property real topSpace: 12.5
                    readonly property real bottomSpace: 12.5
                    width: loader.width
                    code: blockItem.code
                    label: blockItem.label
                }
            }

            Component {
                id: ruleBlock
                Item {
                    readonly property real bottomSpace: 7.7
                    width: loader.width
                    height: 1
                    Rectangle { width: parent.width; height: 1; color: OrvexTheme.palette.separator }
                }
            }

            Component {
                id: tableBlock
                Flickable {
                    id: table
                    readonly property real bottomSpace: 7.7
                    objectName: "agent-markdown-table"
                    width: loader.width
                    height: grid.height
                    contentWidth: grid.width
                    contentHeight: grid.height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    // The rows go to a model that reports only the rows a piece changed,
                    // so a streamed table keeps the cells of its other rows. The
                    // alignments are read once per change: every read of a model value
                    // would convert them again.
                    readonly property AgentMarkdownTableRows tableRows: AgentMarkdownTableRows { rows: blockItem.rows }
                    readonly property var aligns: blockItem.alignments
                    readonly property int columns: Math.max(1, blockItem.columnCount)
                    readonly property real columnWidth: Math.max(90, loader.width / columns)
                    Column {
                        id: grid
                        Repeater {
                            model: table.tableRows
                            delegate: Row {
                                id: tableRow
                                required property var cells
                                required property int index
                                readonly property int rowIndex: index
                                // Cells made so far: a changed row makes its cells again,
                                // often as many as before.
                                property int cellsMade: 0
                                // Every cell of a row is as tall as its tallest.
                                readonly property real tallest: {
                                    cellsMade
                                    let most = 0
                                    for (let i = 0; i < cellRepeater.count; ++i) {
                                        const cell = cellRepeater.itemAt(i)
                                        if (cell)
                                            most = Math.max(most, cell.naturalHeight)
                                    }
                                    return most
                                }
                                Repeater {
                                    id: cellRepeater
                                    model: tableRow.cells
                                    onItemAdded: tableRow.cellsMade++
                                    delegate: Rectangle {
                                        required property string modelData
                                        required property int index
                                        readonly property real naturalHeight: cell.implicitHeight + 18.6
                                        readonly property bool head: tableRow.rowIndex === 0
                                        width: table.columnWidth
                                        height: tableRow.tallest
                                        color: head ? OrvexTheme.palette.fill : "transparent"
                                        border.width: 1
                                        border.color: OrvexTheme.palette.border
                                        TextEdit {
                                            id: cell
                                            objectName: "agent-markdown-table-cell"
                                            x: 11.5
                                            y: 9.3
                                            width: parent.width - 23
                                            text: parent.modelData
                                            textFormat: TextEdit.RichText
                                            readOnly: true
                                            selectByMouse: true
                                            wrapMode: TextEdit.Wrap
                                            horizontalAlignment: {
                                                const a = table.aligns[parent.index]
                                                return a === Qt.AlignRight ? TextEdit.AlignRight
                                                     : a === Qt.AlignHCenter ? TextEdit.AlignHCenter : TextEdit.AlignLeft
                                            }
                                            color: parent.head ? OrvexTheme.palette.textPrimary : view.bodyColor
                                            font.pixelSize: parent.head ? 12 : 14
                                            font.weight: parent.head ? Font.ExtraBold : Font.Normal
                                            onLinkActivated: link => view.openLink(link)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
