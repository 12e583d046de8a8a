import QtQuick
import OrvexDeck

// The "Code" panel: the code workspace of the device, or a notice while the workbench
// has no code workspace session.
Item {
    id: panel

    property ProductNavigator navigator: null
    readonly property QtObject session: WorkbenchSessionScope.codeWorkspace

    objectName: "product-code-panel"

    ProductPanelPlaceholder {
        visible: panel.session === null
        text: "Code 工作区尚未准备好。"
    }

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            if (panel.session !== null)
                setSource(Qt.resolvedUrl("CodeWorkspacePanel.qml"), {
                    session: panel.session,
                    terminals: WorkbenchSessionScope.codeTerminals,
                    completionProvider: WorkbenchSessionScope.codeCompletion,
                    onOpenInAgent: () => { if (panel.navigator) panel.navigator.openCodeInAgent() }
                })
        }
    }
}
