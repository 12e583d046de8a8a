import QtQuick
import QtTest
import OrvexDeck

// The timeline's cards as a person meets them: what opens, where the confirmation row
// goes, a live work-process card that cannot be closed, the shimmer under reduced
// motion, a plan with its two choices and the compaction note.
TestCase {
    id: testCase
    name: "AgentTimelineViews"
    when: windowShown

    readonly property real t0: 1700000000000
    property string opened

    function msg(id, role, second, extra) {
        const m = { id: id, role: role, content: "", toolName: "", toolStatus: "", toolArguments: "{}",
                    toolCallId: "", createdAt: t0 + second * 1000, isError: false }
        return Object.assign(m, extra || {})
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

    Window {
        id: window
        width: 820
        height: 900
        visible: true

        Column {
            id: cards
            width: 700
            x: 10
            y: 10
            spacing: 8
            AgentToolCard {
                id: withOutput
                width: parent.width
                message: testCase.msg("t1", "tool", 1, { toolName: "run_command", toolStatus: "completed",
                    content: "total 0", toolArguments: JSON.stringify({ command: "ls" }) })
            }
            AgentToolCard {
                id: empty
                width: parent.width
                message: testCase.msg("t2", "tool", 2, { toolName: "run_command", toolStatus: "completed", content: "  " })
            }
            AgentToolCard {
                id: search
                width: parent.width
                onOpenLink: url => testCase.opened = url
                message: testCase.msg("t3", "tool", 3, { toolName: "WebSearch", toolStatus: "completed",
                    content: JSON.stringify({ results: [{ title: "Qt", url: "https://www.qt.io/" }, { title: "No address" }] }) })
            }
            AgentToolCard {
                id: outside
                width: parent.width
                message: testCase.msg("t4", "tool", 4, { toolName: "flash", toolStatus: "awaitingApproval", toolCallId: "call-4" })
            }
            AgentCodeBlock {
                id: code
                width: parent.width
                code: "print(1)"
                label: "PYTHON"
            }
            AgentThinkingShimmerText {
                id: shimmer
                text: "正在思考"
            }
        }
    }

    Window {
        id: timelineWindow
        width: 820
        height: 900
        visible: true
        AgentTimeline {
            id: timeline
            anchors.fill: parent
        }
    }

    Component {
        id: planCardComponent
        AgentPlanResultCard {
            width: 600
            text: "1. 停止 talker\n2. 重启节点"
        }
    }

    function init() {
        OrvexPlatformSettings.accessibleNavigation = false
    }

    function test_expand_rules() {
        compare(withOutput.expandable, true)
        compare(named(withOutput, "agent-tool-card-chevron").length, 1)
        const header = named(withOutput, "agent-tool-card-header")[0]
        compare(header.semanticLabel, "展开工具详情")
        mouseClick(header)
        tryCompare(withOutput, "expanded", true)
        compare(header.semanticLabel, "收起工具详情")
        tryVerify(() => named(withOutput, "agent-tool-card-output").length === 1)

        const emptyHeader = named(empty, "agent-tool-card-header")[0]
        compare(emptyHeader.interactive, false, "nothing to open: no action")
        compare(emptyHeader.semanticLabel, "")
        compare(named(empty, "agent-tool-card-chevron").length, 0)
        mouseClick(emptyHeader)
        compare(empty.expanded, false)

        mouseClick(named(search, "agent-tool-card-header")[0])
        tryCompare(search, "expanded", true)
        tryVerify(() => named(search, "agent-provider-web-results").length === 1)
        compare(named(search, "agent-tool-card-output").length, 0, "results, never the output box")
        const rows = [named(search, "agent-provider-web-result-0")[0], named(search, "agent-provider-web-result-1")[0]]
        compare(rows[1].interactive, false, "a result without an address cannot be tapped")
        mouseClick(rows[0])
        compare(testCase.opened, "https://www.qt.io/")
    }

    function test_confirmation_only_on_the_pending_call() {
        compare(named(outside, "agent-tool-confirm-row").length, 0, "a card outside any scope")
        timeline.model.showMessages([
            msg("u", "user", 0, { content: "烧录" }),
            msg("a1", "tool", 1, { toolName: "flash", toolStatus: "awaitingApproval", toolCallId: "call-1" }),
            msg("a2", "tool", 2, { toolName: "flash", toolStatus: "awaitingApproval", toolCallId: "call-2" })
        ], true, "call-2", "烧录到开发板？")
        tryVerify(() => named(timeline, "agent-tool-confirm-row").length === 1)
        const rows = named(timeline, "agent-tool-confirm-row")
        const owner = named(timeline, "agent-tool-card-a2")[0]
        verify(owner !== undefined, "the tool cards are inside the work-process card")
        compare(named(owner, "agent-tool-confirm-row").length, 1, "the row is on the pending call's card")
        compare(named(rows[0], "agent-tool-confirm-prompt")[0].text, "烧录到开发板？")

        timeline.model.showMessages([
            msg("u", "user", 0, { content: "烧录" }),
            msg("a1", "tool", 1, { toolName: "flash", toolStatus: "awaitingApproval", toolCallId: "call-1" }),
            msg("a2", "tool", 2, { toolName: "flash", toolStatus: "completed", toolCallId: "call-2" })
        ], true, "", "")
        tryVerify(() => named(timeline, "agent-tool-confirm-row").length === 0, 3000,
                  "the row goes when the request is answered")
    }

    function test_live_work_process_card_stays_open() {
        const run = [msg("u", "user", 0, { content: "看看" }),
                     msg("r1", "reasoning", 1, { content: "**Reading files**" }),
                     msg("f1", "tool", 2, { toolName: "Read", toolStatus: "completed", toolArguments: JSON.stringify({ file_path: "/a" }) }),
                     msg("f2", "tool", 3, { toolName: "read_file", toolStatus: "running", toolArguments: JSON.stringify({ path: "/b" }) })]
        timeline.model.showMessages(run, true)
        let card
        tryVerify(() => (card = named(timeline, "agent-work-process-r1")[0]) !== undefined)
        compare(card.open, true)
        const toggle = named(card, "agent-work-process-toggle")[0]
        compare(toggle.interactive, false, "a live run has no close action")
        compare(toggle.semanticLabel, "收起工作过程")
        mouseClick(toggle)
        compare(card.open, true)
        tryVerify(() => named(card, "agent-read-group").length === 1)
        compare(named(card, "agent-read-group-title")[0].text, "读取 2 个文件")

        run[3].toolStatus = "completed"
        run.push(msg("a", "assistant", 9, { content: "完成" }))
        timeline.model.showMessages(run, false)
        tryCompare(card, "open", false)
        compare(named(card, "agent-work-process-toggle")[0].semanticLabel, "展开工作过程")
        wait(400) // the details fold away first
        mouseClick(named(card, "agent-work-process-toggle")[0])
        tryCompare(card, "open", true)
        tryVerify(() => named(card, "agent-reasoning-title").length === 1)
        compare(named(card, "agent-reasoning-title")[0].text, "Reading files")
    }

    function test_plain_shimmer_under_reduced_motion() {
        compare(shimmer.plain, false)
        tryCompare(shimmer, "sweeping", true)
        OrvexPlatformSettings.accessibleNavigation = true
        compare(shimmer.plain, true)
        compare(shimmer.sweeping, false)
        compare(shimmer.phase, 0)
        compare(named(shimmer, "agent-shimmer-label").length, 1, "plain text in the base colour")
        compare(named(shimmer, "agent-shimmer-label")[0].color, OrvexTheme.palette.textSecondary)
        compare(named(shimmer, "agent-shimmer-mask").length, 0)
    }

    function test_code_block_copy_turns_back() {
        const copy = named(code, "agent-code-block-copy")[0]
        compare(copy.tooltip, "复制代码")
        mouseClick(copy)
        compare(copy.tooltip, "已复制")
        wait(1000)
        compare(copy.tooltip, "已复制")
        tryCompare(copy, "tooltip", "复制代码", 1500)
    }

    function test_a_plan_is_drafted_then_offers_to_run_or_refine() {
        const prompt = msg("u", "user", 0, { content: "整理重启 talker 的计划" })
        const plan = msg("p", "assistant", 1, { content: "1. 停止 talker\n2. 重启节点", planMode: true })
        timeline.model.showMessages([prompt, plan], true)
        let card
        tryVerify(() => (card = named(timeline, "agent-plan-result-card")[0]) !== undefined)
        compare(named(card, "agent-plan-title")[0].text, "正在整理执行计划")
        compare(named(card, "agent-plan-run").length, 0, "no choice while the turn still writes it")
        verify(named(card, "agent-markdown").length === 1, "the plan itself is shown")

        timeline.model.showMessages([prompt, plan, msg("t", "tool", 2, { toolName: "run_command", toolStatus: "running" })], true)
        tryCompare(named(card, "agent-plan-title")[0], "text", "执行计划", 3000,
                   "something after it in the live group: the plan is written")

        timeline.model.showMessages([prompt, plan], false)
        tryVerify(() => named(card, "agent-plan-run").length === 1)
        compare(named(card, "agent-plan-title")[0].text, "执行计划")
        compare(named(card, "agent-plan-continue-guidance").length, 1)

        timeline.model.showMessages([prompt, msg("a", "assistant", 1, { content: "1. 停止 talker" })], false)
        tryVerify(() => named(timeline, "agent-plan-result-card").length === 0, 3000, "a plain reply is no plan")
    }

    function test_the_plan_cards_choices_call_back() {
        let ran = 0
        let refined = 0
        const card = createTemporaryObject(planCardComponent, cards, {
            onExecutePlan: () => ++ran, onContinuePlan: () => ++refined })
        verify(card)
        mouseClick(named(card, "agent-plan-run")[0])
        mouseClick(named(card, "agent-plan-continue-guidance")[0])
        compare(ran, 1)
        compare(refined, 1)
        const idle = createTemporaryObject(planCardComponent, cards)
        compare(named(idle, "agent-plan-run")[0].enabled, false, "without the panel there is nothing to run")
    }

    function test_the_compaction_note_shimmers_until_the_context_is_compacted() {
        const prompt = msg("u", "user", 0, { content: "继续" })
        timeline.model.showMessages([prompt, msg("n", "system", 1, { content: "正在压缩上下文" })], true)
        let note
        tryVerify(() => (note = named(timeline, "agent-compaction-n")[0]) !== undefined)
        compare(note.running, true)
        compare(named(note, "agent-compaction-shimmer").length, 1)
        compare(named(note, "agent-compaction-text").length, 0)
        compare(note.Accessible.name, "OrvexDeck Agent 正在压缩上下文")

        timeline.model.showMessages([prompt, msg("n", "system", 1, { content: " 已压缩上下文\n" })], false)
        tryCompare(note, "running", false)
        compare(named(note, "agent-compaction-text")[0].text, "已压缩上下文")
        compare(named(note, "agent-compaction-shimmer").length, 0)
        compare(note.Accessible.name, "OrvexDeck Agent 已压缩上下文")

        timeline.model.showMessages([prompt, msg("n2", "system", 1, { content: "已停止当前任务。" })], false)
        tryVerify(() => named(timeline, "agent-compaction-n2").length === 0, 3000, "another notice stays a notice")
    }

    readonly property string dotPng: "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="
    function attachmentsOf() {
        return [{ id: "a1", name: "notes.txt", mimeType: "text/plain", kind: "text", size: 12, text: "LED on pin 2" },
                { id: "a2", name: "board.png", mimeType: "image/png", kind: "image", size: 70, base64Data: dotPng }]
    }

    function test_a_sent_message_shows_its_attachments_with_or_without_text() {
        timeline.model.showMessages([msg("u", "user", 0, { content: "  \n", attachments: attachmentsOf() })], false)
        let tray
        tryVerify(() => (tray = named(timeline, "agent-user-attachments")[0]) !== undefined, 3000,
                  "a message of attachments alone is not an empty bubble")
        compare(named(tray, "agent-attachment-a1").length, 1)
        compare(named(tray, "agent-attachment-a2").length, 1)
        compare(named(timeline, "agent-user-prompt-text").length, 0, "blank text shows no text block")
        const bubble = named(timeline, "agent-user-bubble")[0]
        verify(bubble.height >= tray.height + 20)
        verify(bubble.width >= named(tray, "agent-attachment-a1")[0].width + 28)

        timeline.model.showMessages([msg("u2", "user", 0, { content: "看看这两个", attachments: attachmentsOf() })], false)
        let text
        tryVerify(() => (text = named(timeline, "agent-user-prompt-text")[0]) !== undefined)
        tray = named(timeline, "agent-user-attachments")[0]
        verify(tray !== undefined, "the tray and then the text")
        compare(text.text, "看看这两个")
        const trayBottom = tray.mapToItem(null, 0, tray.height).y
        fuzzyCompare(text.mapToItem(null, 0, 0).y - trayBottom, 10, 0.5)
    }

    function test_a_reply_closes_with_the_time_its_turn_took() {
        const prompt = msg("u", "user", 0, { content: "磁盘还剩多少？" })
        const answer = msg("a", "assistant", 65, { content: "还剩 12 GB。" })
        timeline.model.showMessages([prompt, answer], true)
        let label
        tryVerify(() => (label = named(timeline, "agent-turn-time-1")[0]) !== undefined)
        verify(label.text.startsWith("工作中"), label.text)
        compare(label.running, true)

        timeline.model.showMessages([prompt, answer], false)
        tryCompare(label, "text", "已用时 1 分 05 秒")
        compare(named(timeline, "agent-turn-time-0").length, 0, "a prompt has no turn time")

        // A group of compaction notes alone has none either.
        timeline.model.showMessages([prompt, msg("n", "system", 3, { content: "已压缩上下文" })], false)
        tryVerify(() => named(timeline, "agent-turn-time-1").length === 0)
    }
}
