import QtQuick
import OrvexDeck

// The explorer: the project bar, the search panel while search is on, and below the
// search results while there is something to search for, else the file tree. Anchored:
// the search panel and the replace row come and go with the state.
Item {
    id: explorer

    property bool isIOS: false
    property MobileCodePanelController controller: null

    objectName: "mobile-code-explorer"

    MobileCodeProjectBar {
        id: bar
        width: parent.width
        isIOS: explorer.isIOS
        rootPath: explorer.controller.rootPath
        rootTitle: explorer.controller.rootTitle
        busy: explorer.controller.toolbarBusy
        onChoose: () => explorer.controller.chooseRoot()
    }
    MobileCodeSearchPanel {
        id: search
        anchors.top: bar.bottom
        anchors.topMargin: visible ? 8 : 0
        width: parent.width
        visible: explorer.controller.searchVisible
        height: visible ? implicitHeight : 0
        isIOS: explorer.isIOS
        controller: explorer.controller
    }
    Loader {
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: explorer.controller.showResults ? results : tree
    }
    Component {
        id: tree
        MobileCodeFileTree {
            isIOS: explorer.isIOS
            controller: explorer.controller
            onMore: path => explorer.controller.showEntryActions(path)
        }
    }
    Component {
        id: results
        MobileCodeSearchResults {
            isIOS: explorer.isIOS
            controller: explorer.controller
        }
    }
}
