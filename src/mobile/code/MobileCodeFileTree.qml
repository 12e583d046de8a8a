import QtQuick
import OrvexDeck

// The project's visible tree as the session keeps it, or "目录为空" with the root.
Item {
    id: tree

    property bool isIOS: false
    property MobileCodePanelController controller: null
    property var onMore: null

    objectName: "mobile-code-tree"

    MobileGlassSurface {
        anchors.fill: parent
        visible: list.count > 0
        radius: 16
        ListView {
            id: list
            objectName: "mobile-code-tree-list"
            anchors.fill: parent
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            clip: true
            spacing: 1
            model: tree.controller ? tree.controller.entries : []
            boundsBehavior: Flickable.StopAtBounds
            delegate: MobileCodeEntryRow {
                required property var modelData
                width: ListView.view.width
                isIOS: tree.isIOS
                path: modelData.path
                name: modelData.name
                isDirectory: modelData.isDirectory
                expanded: modelData.expanded
                sizeText: modelData.sizeText
                inset: modelData.inset
                onTap: () => tree.controller.openEntry(modelData.path)
                onMore: () => { if (typeof tree.onMore === "function") tree.onMore(modelData.path) }
            }
        }
    }
    MobileCodeMessage {
        anchors.fill: parent
        visible: list.count === 0
        isIOS: tree.isIOS
        glyph: 0xE0D7 // folder
        title: "目录为空"
        text: tree.controller && tree.controller.rootPath.length > 0 ? tree.controller.rootPath : "还没有打开远端目录。"
    }
}
