import QtQuick
import OrvexDeck

// The "OrvexCode AI" panel: the agent conversation of the device, or a notice while the
// workbench has no agent session.
Item {
    id: panel

    readonly property QtObject session: WorkbenchSessionScope.agent

    objectName: "product-agent-panel"

    ProductPanelPlaceholder {
        visible: panel.session === null
        text: "OrvexCode AI 会话尚未准备好。"
    }

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            if (panel.session !== null)
                setSource(Qt.resolvedUrl("AgentPanel.qml"), { session: panel.session })
        }
    }
}
