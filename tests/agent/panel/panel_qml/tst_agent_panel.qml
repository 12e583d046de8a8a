import QtQuick
import QtQuick.Window
import QtTest
import OrvexDeck

// The panel's frame before any conversation: the empty state's words, no find bar, the
// header's conversation-list toggle, and the overlay while files are dragged over it.
TestCase {
    id: testCase
    name: "AgentPanelViews"
    when: windowShown
    width: 900
    height: 700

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

    function textsUnder(root) {
        const found = []
        const walk = item => {
            if (!item || !item.visible)
                return
            if (item.text !== undefined && typeof item.text === "string" && item.text.length > 0)
                found.push(item.text)
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i)
                walk(kids[i])
        }
        walk(root)
        return found
    }

    Window {
        id: panelWindow
        width: 900
        height: 700
        visible: true
    }

    Component {
        id: panelComponent
        AgentPanel {
            width: 900
            height: 700
        }
    }

    Component {
        id: draggedFile
        Rectangle {
            width: 20
            height: 20
            Drag.dragType: Drag.Internal
            Drag.mimeData: { "text/uri-list": "file:///tmp/notes.txt" }
        }
    }

    function test_an_empty_conversation_invites_a_question_and_opens_no_find_bar() {
        const panel = createTemporaryObject(panelComponent, panelWindow.contentItem)
        verify(panel)
        const invitation = named(panel, "agent-empty-invitation")
        verify(invitation)
        tryVerify(() => invitation.visible)
        const words = textsUnder(invitation)
        verify(words.indexOf("想问设备什么？") >= 0, words)
        verify(words.indexOf("可以询问设备状态、文件和运行环境。") >= 0, words)
        verify(!named(panel, "agent-connection-failed").visible)
        compare(named(panel, "agent-thread-title").text, "")
        compare(panel.controller.openSearch(), false, "nothing to find in an empty conversation")
        compare(named(panel, "agent-find-bar"), null)
    }

    function test_the_header_toggles_the_conversation_list() {
        const panel = createTemporaryObject(panelComponent, panelWindow.contentItem)
        const button = named(panel, "agent-conversation-history")
        verify(button)
        compare(button.selected, false)
        mouseClick(button)
        tryCompare(button, "selected", true)
        compare(panel.controller.railOrder[0], "conversation")
        mouseClick(button)
        tryCompare(button, "selected", false)
    }

    function test_files_dragged_over_the_panel_show_where_to_let_go() {
        const panel = createTemporaryObject(panelComponent, panelWindow.contentItem)
        const overlay = named(panel, "agent-drop-overlay")
        verify(overlay)
        compare(overlay.visible, false)
        const file = createTemporaryObject(draggedFile, panelWindow.contentItem, { x: 440, y: 320 })
        file.Drag.active = true
        tryCompare(panel.controller, "dropHovering", true)
        verify(overlay.visible)
        compare(named(overlay, "agent-drop-overlay-text").text, "松开以添加附件")
        file.Drag.drop()
        tryCompare(panel.controller, "dropHovering", false)
        compare(overlay.visible, false, "the drop ends the offer")
    }
}
