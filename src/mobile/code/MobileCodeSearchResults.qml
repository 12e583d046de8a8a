import QtQuick
import OrvexDeck

// The search's outcome in place of the tree: a spinner while the device searches, its
// error in red, the matches (file-name hits, then content hits with their line), or
// "没有匹配结果". A tap on a match opens it.
MobileGlassSurface {
    id: results

    property bool isIOS: false
    property MobileCodePanelController controller: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: results.isIOS }
    readonly property bool searching: controller ? controller.searching : false
    readonly property string error: controller ? controller.searchError : ""
    readonly property var rows: controller ? controller.searchResults : []

    objectName: "mobile-code-search-results"
    radius: 16
    implicitHeight: 0

    MobileActivityIndicator {
        anchors.centerIn: parent
        visible: results.searching
        width: 26
        height: 26
        isIOS: results.isIOS
    }
    Text {
        objectName: "mobile-code-search-error"
        anchors.fill: parent
        anchors.margins: 20
        visible: !results.searching && results.error.length > 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: results.error
        font.pixelSize: 13
        color: results.colors.red
    }
    ListView {
        objectName: "mobile-code-search-list"
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        visible: !results.searching && results.error.length === 0 && results.rows.length > 0
        clip: true
        model: results.rows
        boundsBehavior: Flickable.StopAtBounds
        delegate: OrvexTapTarget {
            required property var modelData
            required property int index
            objectName: "mobile-code-search-match-" + index
            width: ListView.view.width
            height: column.height + 20
            borderRadius: 0
            semanticLabel: modelData.label
            onTap: () => results.controller.openSearchMatch(index)
            Rectangle {
                visible: index > 0
                x: 44
                width: parent.width - 44
                height: 1
                color: results.colors.separator
            }
            Text {
                x: 14
                y: 12
                font.family: OrvexIcons.family
                font.pixelSize: 19
                text: OrvexIcons.glyph(modelData.fileHit ? 0xE0C0 : 0xE151) // file / search
                color: results.colors.secondary
            }
            Column {
                id: column
                x: 44
                y: 10
                width: parent.width - 58
                spacing: 4
                Text {
                    width: parent.width
                    text: modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: OrvexTextStyles.style(13.5, Font.DemiBold, 0, 1.2).font
                    color: results.colors.label
                }
                Text {
                    width: parent.width
                    visible: modelData.preview.length > 0
                    text: modelData.preview
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: OrvexTextStyles.monospace(11.5, 1.35).font
                    color: results.colors.secondary
                }
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: !results.searching && results.error.length === 0 && results.rows.length === 0
        text: "没有匹配结果"
        font.pixelSize: 13
        color: results.colors.secondary
    }
}
