import QtQuick
import OrvexDeck

// The workspace search in place of the tree: a spinner while searching, the failure,
// "没有匹配结果", or one row per hit (its path below the root, the line, the preview).
Item {
    id: results

    property CodeWorkspacePanelState panelState: null
    property var onOpen: null

    objectName: "code-search-results"

    OrvexSpinner {
        visible: results.panelState.searching
        anchors.centerIn: parent
        size: 18
    }
    Text {
        objectName: "code-search-error"
        visible: !results.panelState.searching && results.panelState.searchError.length > 0
        anchors.centerIn: parent
        width: parent.width - 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: results.panelState.searchError
        font: OrvexTextStyles.style(12.5, Font.Normal, 0).font
        color: OrvexTheme.palette.danger
    }
    Text {
        objectName: "code-search-empty"
        visible: !results.panelState.searching && results.panelState.searchError.length === 0
                 && results.panelState.searchResults.length === 0
        anchors.centerIn: parent
        text: "没有匹配结果"
        font: OrvexTextStyles.style(12.5, Font.Normal, 0).font
        color: OrvexTheme.palette.textTertiary
    }
    ListView {
        id: list
        visible: !results.panelState.searching && results.panelState.searchError.length === 0
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: results.panelState.searchResults
        delegate: WorkbenchHoverable {
            id: hit
            required property var modelData
            required property int index
            objectName: "code-search-hit-" + index
            width: list.width
            height: column.implicitHeight + 12
            borderRadius: 0
            pressedScale: 1
            onTap: () => { if (typeof results.onOpen === "function") results.onOpen(hit.index) }
            Rectangle {
                anchors.fill: parent
                color: hit.hovered ? OrvexTheme.colors.hover : "transparent"
            }
            Column {
                id: column
                x: 10
                y: 6
                width: hit.width - 20
                spacing: 3
                Row {
                    width: parent.width
                    spacing: 7
                    Text {
                        text: OrvexIcons.glyph(hit.modelData.fileHit ? 0xE0CC : 0xE5AD) // file-text, text-search
                        font.family: OrvexIcons.family
                        font.pixelSize: 14
                        color: OrvexTheme.palette.textSecondary
                    }
                    Text {
                        objectName: "code-search-hit-label"
                        width: parent.width - 21
                        text: hit.modelData.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: OrvexTextStyles.style(12, Font.Medium, 0).font
                        color: OrvexTheme.palette.textPrimary
                    }
                }
                Text {
                    visible: hit.modelData.preview.length > 0
                    width: parent.width
                    text: hit.modelData.preview
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                    font: OrvexTextStyles.monospace(11.5).font
                    color: OrvexTheme.palette.textSecondary
                }
            }
        }
    }
}
