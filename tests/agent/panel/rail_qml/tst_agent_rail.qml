import QtQuick
import QtQuick.Window
import QtTest
import OrvexDeck

// The side rail as it moves: a card opening fades in from 28 px to the right while its
// height grows, and stands at once when animations are off; two cards share the height
// and a divider drag moves their boundary; the panel's toggle raises the conversation
// card and has it read its rows, and its "收起" closes it.
TestCase {
    id: testCase
    name: "AgentRail"
    when: windowShown

    property var railEntries: [{ id: "firmware", open: false }, { id: "conversation", open: false },
                               { id: "workspace", open: false }]

    function named(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = named(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    Window {
        id: window
        width: 900
        height: 700
        visible: true

        AgentPanelRail {
            id: rail
            x: 600
            width: 288
            height: 610
            entries: testCase.railEntries
            cards: ({ conversation: plainCard, workspace: plainCard })
            onReorder: order => testCase.railEntries = order.map(id => ({ id: id, open: testCase.isOpen(id) }))
        }
    }

    Component {
        id: plainCard
        Rectangle { color: "steelblue"; objectName: "plain-card" }
    }

    Component {
        id: panelComponent
        AgentPanel { width: 900; height: 700 }
    }

    function isOpen(id) {
        return railEntries.some(entry => entry.id === id && entry.open)
    }

    function setOpen(open) {
        railEntries = railEntries.map(entry => ({ id: entry.id, open: open.indexOf(entry.id) >= 0 }))
    }

    function init() {
        OrvexPlatformSettings.disableAnimations = false
        setOpen([])
        tryCompare(rail.layout, "progress", 1)
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
    }

    // The conversation card's place in every frame of the rail's motion.
    property var frames: []
    Connections {
        target: rail.layout
        function onFrameChanged() {
            const card = rail.layout.cards["conversation"]
            if (card)
                testCase.frames.push({ height: card.height, reveal: card.reveal })
        }
    }

    function test_an_opening_card_fades_in_from_the_right_while_it_grows() {
        frames = []
        setOpen(["conversation"])
        const slot = named(rail, "rail-conversation")
        // In mid-motion it is part grown and part faded in (and so part slid in).
        verify(frames.length > 0 && frames[0].height === 0 && frames[0].reveal === 0, "it starts from nothing")
        tryVerify(() => frames.some(f => f.height > 0 && f.height < 600 && f.reveal > 0 && f.reveal < 1), 2000,
                  JSON.stringify(frames))
        const middle = frames.find(f => f.height > 0 && f.height < 600)
        fuzzyCompare(middle.reveal, middle.height / 610, 0.001)
        tryCompare(slot, "height", 610)
        compare(slot.opacity, 1)
        compare(slot.x, 0)
    }

    function test_without_animations_a_card_stands_at_once() {
        OrvexPlatformSettings.disableAnimations = true
        setOpen(["conversation"])
        const slot = named(rail, "rail-conversation")
        compare(slot.height, 610)
        compare(slot.opacity, 1)
        compare(slot.x, 0)
        // Squeezed under 140 px, the card keeps its 140 px layout, cut off at the bottom.
        rail.height = 100
        compare(slot.height, 100)
        verify(slot.clip)
        compare(named(slot, "rail-card-conversation").height, 140)
        rail.height = 610
    }

    function test_two_cards_share_the_rail_and_a_divider_moves_their_boundary() {
        OrvexPlatformSettings.disableAnimations = true
        setOpen(["conversation", "workspace"])
        const upper = named(rail, "rail-conversation")
        const lower = named(rail, "rail-workspace")
        compare(upper.height, 300)
        compare(lower.y, 310)
        const divider = named(rail, "agent-rail-divider-workspace")
        verify(divider && divider.visible)
        compare(divider.cursorShape, Qt.SizeVerCursor)
        mousePress(divider, 100, divider.height / 2)
        mouseMove(divider, 100, divider.height / 2 + 40, -1, Qt.LeftButton)
        mouseMove(divider, 100, divider.height / 2 + 1000, -1, Qt.LeftButton)
        mouseRelease(divider, 100, divider.height / 2 + 1000)
        compare(lower.height, 140, "the lower card keeps 140")
        compare(upper.height, 460)
        const grip = named(rail, "agent-rail-reorder-workspace")
        verify(grip.visible)
        compare(grip.cursorShape, Qt.OpenHandCursor)
    }

    function test_the_header_toggle_raises_and_loads_the_conversation_card_and_its_close_button_closes_it() {
        OrvexPlatformSettings.disableAnimations = true
        const panel = createTemporaryObject(panelComponent, window.contentItem)
        const toggle = named(panel, "agent-conversation-history")
        mouseClick(toggle)
        tryCompare(panel.controller, "conversationPanelOpen", true)
        compare(panel.controller.railOrder[0], "conversation")
        let card
        tryVerify(() => (card = named(panel, "agent-conversation-panel")) !== null)
        verify(named(card, "agent-conversation-empty").visible, "no session: no rows")
        const close = named(card, "agent-conversation-close")
        compare(close.tooltip, "收起")
        mouseClick(close)
        tryCompare(panel.controller, "conversationPanelOpen", false)
        tryVerify(() => named(panel, "agent-conversation-panel") === null)
    }
}
