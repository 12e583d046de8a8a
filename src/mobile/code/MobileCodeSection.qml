import QtQuick
import OrvexDeck

// The Code section as the device workspace shows it: the panel over the workspace's code
// session and completion provider; "在 Agent 中继续" is the workspace's own action.
MobileCodePanel {
    property MobileDeviceWorkspace workspace: null

    objectName: "mobile-code-section"
    session: workspace ? workspace.codeWorkspace : null
    completionProvider: workspace ? workspace.codeCompletion : null
    onOpenAgent: () => { if (workspace) workspace.openAgentFromCode() }
}
