import QtQuick
import OrvexDeck

// The screen of one connected device: the workbench shell with one navigation entry
// per panel of the device's product plug-in, over the device's tool sessions.
//
// The host creates it with `connection` (a plain object with the product connection's
// fields by name), `heroKey` (the key of the sidebar's device card, on which the host's
// card flight lands), `productCardOpacity` and `backReveal`; `overlay` (a Component
// shown instead of the panels) and `onPanelChanged(index)` are optional. A new device
// means a new workbench: the connection is taken once.
//
// A panel is built the first time it is shown and then kept, with its state, for as
// long as the workbench lives.
Item {
    id: workbench

    required property var connection
    property string heroKey: ""
    property real productCardOpacity: 1
    property real backReveal: 1
    property Component overlay: null
    property var onPanelChanged: null

    readonly property ProductWorkbenchState workbenchState: stateObject
    readonly property alias shell: shell
    // Indices of the panels built so far; never shrinks.
    property var builtPanels: []

    function _markBuilt(index) {
        if (builtPanels.indexOf(index) < 0)
            builtPanels = builtPanels.concat([index])
    }

    function _iconBuilder(url) {
        return url ? Qt.createComponent(url) : null
    }

    objectName: "product-workbench"
    implicitWidth: 1440
    implicitHeight: 900

    ProductWorkbenchState {
        id: stateObject
        connection: workbench.connection
        scope: sessionScope
        onPanelChanged: index => {
            if (typeof workbench.onPanelChanged === "function")
                workbench.onPanelChanged(index)
        }
        onSelectedChanged: workbench._markBuilt(displayedIndex)
    }

    Component.onCompleted: _markBuilt(stateObject.displayedIndex)

    // The panels live here, outside the shell's pages: the shell's page for the panels
    // only takes this item in, so switching panels never rebuilds one. It is a session
    // scope of its own over the workbench's sessions: when another tab of the sidebar
    // shows, the shell lets the page holding it go, and the panels keep their sessions.
    property Item panelHost: WorkbenchSessionScope {
        objectName: "product-workbench-panels"
        anchors.fill: parent
        terminal: sessionScope.terminal
        codeTerminals: sessionScope.codeTerminals
        remoteDesktop: sessionScope.remoteDesktop
        fileTransfer: sessionScope.fileTransfer
        codeWorkspace: sessionScope.codeWorkspace
        agent: sessionScope.agent
        codeCompletion: sessionScope.codeCompletion

        Repeater {
            model: stateObject.panels
            delegate: Loader {
                id: panelView
                required property var modelData
                required property int index
                readonly property bool wanted: workbench.builtPanels.indexOf(index) >= 0

                function load() {
                    if (wanted && status === Loader.Null)
                        setSource(modelData.view, modelData.properties)
                }

                objectName: "product-panel-" + index
                anchors.fill: parent
                visible: index === stateObject.displayedIndex
                onWantedChanged: load()
                Component.onCompleted: load()
            }
        }
    }

    Component {
        id: panelPage
        Item {
            id: page
            objectName: "product-workbench-panel-page"
            Component.onCompleted: workbench.panelHost.parent = page
        }
    }

    WorkbenchSessionScope {
        id: sessionScope
        anchors.fill: parent

        WorkbenchShell {
            id: shell
            anchors.fill: parent
            platformStyle: OrvexStyle.MacOS
            entries: stateObject.panels.map(panel => ({
                label: panel.label,
                icon: panel.icon,
                iconBuilder: workbench._iconBuilder(panel.iconBuilder),
                key: panel.key,
            }))
            selectedIndex: stateObject.displayedIndex
            onSelect: index => stateObject.selectPanel(index)
            content: workbench.overlay ? workbench.overlay : panelPage
            contentKey: workbench.overlay ? "overlay" : "panels"
            accountName: stateObject.accountName
            accountDetail: stateObject.accountDetail
            authApi: stateObject.authApi
            authToken: stateObject.authToken
            onSignOut: typeof stateObject.signOutAction === "function" ? stateObject.signOutAction : null
            onSignIn: typeof stateObject.signInAction === "function" ? stateObject.signInAction : null
            onBack: typeof stateObject.backAction === "function" ? stateObject.backAction : null
            product: stateObject.presentation
            onProductCardTap: typeof stateObject.productCardAction === "function"
                              ? stateObject.productCardAction : null
            productCardKey: workbench.heroKey.length > 0 ? workbench.heroKey : stateObject.presentation.cardKey
            productIsSimulator: stateObject.simulated
            productCardOpacity: workbench.productCardOpacity
            backReveal: workbench.backReveal
            sidebarKey: stateObject.sidebarKey
            productCardSurface: Component {
                DeviceCardSurface {}
            }
            simBadge: Component {
                SimBadge {}
            }
            accountChip: Component {
                AccountChip {}
            }
        }
    }
}
