import QtQuick
import OrvexDeck

// The explorer: the project bar, the search panel while search is on, and below the
// search results while there is something to search for, else the file tree.
Item {
    id: explorer

    property bool isIOS: false
    property MobileCodePanelController controller: null

    objectName: "mobile-code-explorer"

    Column {
        id: head
        width: parent.width
        MobileCodeProjectBar {
            width: parent.width
            isIOS: explorer.isIOS
            rootPath: explorer.controller.rootPath
            rootTitle: explorer.controller.rootTitle
            busy: explorer.controller.toolbarBusy
            onChoose: () => explorer.controller.chooseRoot()
        }
        Item { width: 1; height: 8 }
    }
    MobileCodeFileTree {
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        isIOS: explorer.isIOS
        controller: explorer.controller
        onMore: path => explorer.controller.showEntryActions(path)
    }
}
