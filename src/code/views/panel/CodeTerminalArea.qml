import QtQuick
import OrvexDeck

// The active code terminal. Another tab gets a fresh terminal view, which connects its
// session when it is first shown; without a tab the area is empty.
Item {
    id: area

    property SshTerminalWorkspace terminals: null

    // The active tab's id: the first tab stands in when the active id names none.
    readonly property string activeId: {
        if (!terminals || !terminals.activeSession)
            return ""
        for (const tab of terminals.tabs)
            if (tab.session === terminals.activeSession)
                return tab.id
        return ""
    }

    Repeater {
        model: area.activeId.length > 0 ? [area.activeId] : []
        delegate: SshTerminalView {
            required property string modelData
            objectName: "code-terminal-view-" + modelData
            width: area.width
            height: area.height
            session: area.terminals.activeSession
        }
    }
}
