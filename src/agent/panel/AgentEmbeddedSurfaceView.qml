import QtQuick
import OrvexDeck

// The board agent of one board session: the agent panel over the surface's session, fed
// the boards screen's flash scope. Another surface gets a panel of its own, so nothing
// of the last board session's panel (open cards, a flash from a card) carries over.
Item {
    id: view

    property AgentEmbeddedSurface surface: null
    property AgentFlashProgressScope flashScope: null

    objectName: "agent-embedded-surface"

    Repeater {
        model: view.surface ? [view.surface] : []
        delegate: AgentPanel {
            required property var modelData
            width: view.width
            height: view.height
            surface: modelData
            session: modelData.session
            flashScope: view.flashScope
        }
    }
}
