import QtQuick
import QtTest
import OrvexDeck

// Selecting across the messages of the list: a drag from a prompt into the reply below
// selects both in part, copies them in order and leaves the list where it was; a click
// ends the selection.
TestCase {
    id: testCase
    name: "AgentMessageListSelection"
    when: windowShown

    readonly property real t0: 1700000000000

    function msg(id, role, second, content) {
        return { id: id, role: role, content: content, toolName: "", toolStatus: "", toolArguments: "{}",
                 toolCallId: "", createdAt: t0 + second * 1000, isError: false }
    }

    function named(root, name) {
        const found = []
        const walk = item => {
            if (!item)
                return
            if (item.objectName === name && item.visible)
                found.push(item)
            const kids = item.children || []
            let sawContent = false
            for (let i = 0; i < kids.length; ++i) {
                sawContent = sawContent || kids[i] === item.contentItem
                walk(kids[i])
            }
            if (item.contentItem && item.contentItem !== item && !sawContent)
                walk(item.contentItem)
        }
        walk(root)
        return found
    }

    width: 820
    height: 640
    visible: true

    AgentTimeline {
        id: timeline
        width: 820
        height: 600
    }
    TextEdit {
        id: pasted
        y: 610
        width: 200
        height: 20
    }

    function init() {
        timeline.model.showMessages([
            msg("u1", "user", 0, "检查里程计节点"),
            msg("a1", "assistant", 1, "里程计以 10 Hz 发布。\n\n启动文件设定了频率。"),
            msg("u2", "user", 2, "好的")
        ], false)
    }

    // The point at (dx, dy) from the top left of a text block, in the timeline.
    function at(item, dx, dy) {
        return item.mapToItem(timeline, dx, dy)
    }

    function test_a_drag_from_a_prompt_into_the_reply_selects_and_copies_both_in_order() {
        let prompt
        tryVerify(() => (prompt = named(timeline, "agent-user-prompt-text")[0]) !== undefined)
        let paragraphs
        tryVerify(() => (paragraphs = named(timeline, "agent-markdown-text")).length === 2)
        // The rows settle (each unfolds into place) before the hand moves.
        tryVerify(() => paragraphs[0].mapToItem(timeline, 0, 0).y
                        > prompt.mapToItem(timeline, 0, prompt.height).y)
        wait(300)
        const selection = named(timeline, "agent-message-selection")[0]
        verify(selection)
        const contentY = timeline.list.contentY

        // From the third character of the prompt to past the end of the reply's first
        // paragraph, in steps, as a hand moves.
        const from = at(prompt, prompt.positionToRectangle(2).x + 1, prompt.height / 2)
        const to = at(paragraphs[0], paragraphs[0].width - 2, paragraphs[0].height / 2)
        mousePress(timeline, from.x, from.y, Qt.LeftButton)
        for (let step = 1; step <= 8; ++step)
            mouseMove(timeline, from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8,
                      -1, Qt.LeftButton)
        mouseRelease(timeline, to.x, to.y, Qt.LeftButton)

        verify(selection.hasSelection)
        compare(prompt.selectedText, "里程计节点")
        compare(paragraphs[0].selectedText, "里程计以 10 Hz 发布。")
        compare(paragraphs[1].selectedText, "", "the drag ended before the second paragraph")
        compare(selection.selectedText, "里程计节点\n\n里程计以 10 Hz 发布。")
        compare(timeline.list.contentY, contentY, "the drag selected; it did not scroll the list")

        keySequence(StandardKey.Copy)
        pasted.text = ""
        pasted.paste()
        compare(pasted.text, "里程计节点\n\n里程计以 10 Hz 发布。")

        // Dragged back up past the press, the selection turns round it.
        mousePress(timeline, to.x, to.y, Qt.LeftButton)
        const start = at(prompt, 0, prompt.height / 2)
        for (let step = 1; step <= 8; ++step)
            mouseMove(timeline, to.x + (start.x - 4 - to.x) * step / 8, to.y + (start.y - to.y) * step / 8,
                      -1, Qt.LeftButton)
        mouseRelease(timeline, start.x - 4, start.y, Qt.LeftButton)
        compare(selection.selectedText, "检查里程计节点\n\n里程计以 10 Hz 发布。")

        mouseClick(paragraphs[1], 4, paragraphs[1].height / 2)
        compare(selection.hasSelection, false, "a click ends the selection")
        compare(prompt.selectedText, "")
        compare(paragraphs[0].selectedText, "")
    }
}
