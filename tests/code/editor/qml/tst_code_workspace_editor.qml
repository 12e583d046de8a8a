import QtQuick
import QtTest
import OrvexDeck
import OrvexDeckTest.Code 1.0

// The editor column over a workspace of the private sshd: tabs, status bar, typing and
// saving, the find box, the key bindings, the external-change banner, the completion
// card and the download of a previewed file.
TestCase {
    id: testCase
    name: "CodeWorkspaceEditor"
    when: windowShown

    Window {
        id: window
        width: 960
        height: 620
        visible: true
        Item { id: host; anchors.fill: parent }
        Item { id: layer; anchors.fill: parent }
    }

    Component {
        id: editorComponent
        CodeWorkspaceEditor {
            anchors.fill: parent
            session: editorRig.session
        }
    }

    property var editor: null

    CodeTextFrameWatcher { id: frames; window: window }

    // Texts in which every line that has something on it has something coloured.
    function pythonBlocks(count) {
        let text = "import time\n\n"
        for (let i = 0; i < count; ++i)
            text += "# Reads channel " + i + "\ndef read_" + i + "(raw=" + i + "):\n    for attempt in range(3):\n"
                + "        print(\"try\", attempt)\n    return raw * 0.5\n\n"
        return text
    }
    function yamlBlocks(count) {
        let text = "# Joints of the arm\n"
        for (let i = 0; i < count; ++i)
            text += "joint_" + i + ":\n  limit: " + (i + 0.5) + "\n  name: \"servo " + i + "\"\n  enabled: true\n"
        return text
    }

    // The first open of a file builds the text surface, whose input takes the text after
    // it handed its document to the controller: the colours must be there in the first
    // frame that shows the text (a large file is highlighted in pieces, its first screen
    // included), not after the next edit.
    function test_a_file_shows_its_colours_in_the_first_frame_that_shows_its_text_data() {
        return [
            { tag: "hello.py", name: "hello.py",
              text: "import time\n\n# Blinks the status light\ndef blink(times=3):\n    for i in range(times):\n"
                    + "        print(\"blink\", i)\n        time.sleep(0.5)\n    return True\n" },
            { tag: "large python", name: "channels.py", text: pythonBlocks(800) },
            { tag: "yaml", name: "arm.yaml", text: yamlBlocks(200) },
        ]
    }

    function test_a_file_shows_its_colours_in_the_first_frame_that_shows_its_text(data) {
        frames.reset()
        editorRig.put(data.name, data.text)
        editorRig.open(data.name)
        tryVerify(() => frames.seen, 20000, "a frame showed the text")
        verify(frames.lines >= 6, "the first screen has lines")
        compare(frames.colouredLines, frames.lines, "every line of the first screen is coloured")
        // And the view shows the file's text.
        tryVerify(() => input() !== null && input().text === data.text)
    }

    function initTestCase() {
        compare(editorRig.error, "")
    }

    function init() {
        editorRig.reset()
        OrvexModalHost.overlay = layer
        OrvexModalHost.backdrop = host
        editor = editorComponent.createObject(host)
        window.requestActivate()
        tryVerify(() => window.active)
    }

    function cleanup() {
        while (OrvexModalHost.topRoute) {
            OrvexModalHost.topRoute.close()
            OrvexModalHost.topRoute.finish()
        }
        editor.destroy()
        editor = null
        wait(0)
        OrvexModalHost.overlay = null
        OrvexModalHost.backdrop = null
    }

    // Items by key, and what the view shows.
    function shown(key) {
        const item = findChild(window.contentItem, key)
        return item && isShown(item) ? item : null
    }
    function isShown(item) {
        for (let at = item; at; at = at.parent)
            if (!at.visible || at.opacity < 0.01)
                return false
        return true
    }
    function texts(root) {
        const found = []
        const walk = item => {
            if (!item.visible)
                return
            if (item.text !== undefined && item instanceof Text)
                found.push(item.text)
            // Qt Quick lists are not iterable here; index them.
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root || window.contentItem)
        return found
    }
    // The first visible item with that property value; faded-out items count, since
    // they still take presses (the close button under a tab's unsaved dot).
    // The banner is clicked only once the column has placed it under the tab row and its
    // grid has followed: while hidden it keeps no place, so it has none until the next polish.
    function bannerLaidOut() {
        const banner = shown("code-external-change-banner")
        if (banner === null || banner.width <= 0 || banner.y <= 0)
            return false
        // Its buttons sit at its right edge once its own grid has followed.
        const reload = withProperty(banner, "label", "重新加载")
        const right = reload.mapToItem(banner, reload.width, 0).x
        return right <= banner.width && right > banner.width - 20
    }
    // As a user does: the pointer comes onto the button (the pointer was last over the
    // other one, where the banner reappears) and clicks once the button shows the hover.
    function clickBannerButton(label) {
        const button = withProperty(shown("code-external-change-banner"), "label", label)
        mouseMove(button)
        tryVerify(() => button.hovered, 5000, label + " hovered")
        mouseClick(button)
    }
    function withProperty(root, name, value) {
        if (!root.visible)
            return null
        if (root[name] === value)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = withProperty(root.children[i], name, value)
            if (found)
                return found
        }
        return null
    }
    function statusBar() { return findChild(editor, "code-editor-cursor-position").parent }
    function input() { return shown("code-editor-input") }
    function model() { return editor.editorModel }

    function openFiles(files) {
        for (const file of files) {
            editorRig.put(file.name, file.text)
            editorRig.open(file.name)
        }
        // A document that is not text has no input, only its tab and status bar.
        const last = "/" + files[files.length - 1].name
        tryVerify(() => model().activePath.endsWith(last))
        if (model().activeIsText)
            tryVerify(() => input() !== null)
    }
    function focusEditor(caret) {
        mouseClick(input(), 40, 10)
        tryVerify(() => input().activeFocus)
        model().selectRange(caret, caret)
    }

    function test_without_documents_the_column_invites_to_pick_a_file() {
        verify(texts(editor).indexOf("选择左侧文件开始编辑") >= 0)
        verify(texts(editor).indexOf("修改会自动保存到当前设备") >= 0)
        compare(shown("code-save-file"), null)
        compare(input(), null)
        compare(model().tabs.length, 0)
        verify(texts(editor).indexOf("自动保存") >= 0)
        compare(shown("code-editor-language"), null)
        keyClick(Qt.Key_F, Qt.ControlModifier)
        compare(model().findVisible, false)
    }

    function test_tabs_follow_the_open_documents_and_the_status_bar_describes_the_active_one() {
        openFiles([{ name: "main.py", text: "import os\nprint(os.name)\n" },
                   { name: "board.cpp", text: "int main() {}\n" }])
        verify(shown("code-tab-" + editorRig.path("main.py")))
        verify(shown("code-tab-" + editorRig.path("board.cpp")))
        compare(input().text, "int main() {}\n")
        compare(shown("code-editor-language").text, "C/C++")
        compare(shown("code-editor-cursor-position").text, "行 1，列 1")
        verify(texts(statusBar()).indexOf("2 行") >= 0)
        verify(texts(statusBar()).indexOf("已保存") >= 0)
        verify(texts(statusBar()).indexOf(editorRig.path("board.cpp")) >= 0)

        mouseClick(shown("code-tab-" + editorRig.path("main.py")))
        tryCompare(input(), "text", "import os\nprint(os.name)\n")
        compare(shown("code-editor-language").text, "Python")
        verify(texts(statusBar()).indexOf("3 行") >= 0)
        focusEditor(13)
        tryCompare(shown("code-editor-cursor-position"), "text", "行 2，列 4")
        // The save button is there for a text document but has nothing to save.
        verify(shown("code-save-file"))
        compare(shown("code-save-file").onPressed, null)
    }

    function test_typing_marks_the_document_unsaved_and_the_shortcut_saves_it() {
        openFiles([{ name: "notes.txt", text: "hello\n" }])
        focusEditor(5)
        keyClick("!")
        tryCompare(input(), "text", "hello!\n")
        tryVerify(() => texts(statusBar()).indexOf("未保存") >= 0)
        verify(model().activeDirty)
        verify(typeof shown("code-save-file").onPressed === "function")
        compare(editorRig.read("notes.txt"), "hello\n")

        keyClick(Qt.Key_S, Qt.ControlModifier)
        tryVerify(() => editorRig.read("notes.txt") === "hello!\n", 20000)
        tryVerify(() => texts(statusBar()).indexOf("已保存") >= 0, 20000)
        compare(model().activeDirty, false)
    }

    // The number beside a line is that line's, also once the text has scrolled.
    function test_line_numbers_stay_beside_their_lines_when_the_text_scrolls() {
        let text = ""
        for (let i = 1; i <= 300; ++i)
            text += "line " + i + "\n"
        openFiles([{ name: "long.txt", text: text }])
        const gutter = findChild(editor, "code-editor-line-numbers")
        const numberBeside = line => {
            const caret = input().cursorRectangle
            const middle = input().mapToItem(null, 0, caret.y + caret.height / 2).y
            for (let i = 0; i < gutter.children.length; ++i) {
                const row = gutter.children[i]
                if (!(row instanceof Text))
                    continue
                const top = row.mapToItem(null, 0, 0).y
                if (middle >= top && middle < top + row.height)
                    return row.text
            }
            return ""
        }
        for (const line of [250, 120, 300, 1]) {
            model().selectRange(text.indexOf("line " + line + "\n"), text.indexOf("line " + line + "\n"))
            tryVerify(() => numberBeside() === String(line), 5000, "beside line " + line)
        }
    }

    function test_find_box_counts_steps_and_wraps_through_the_matches() {
        openFiles([{ name: "find.txt", text: "alpha beta\nALPHA gamma alpha\n" }])
        focusEditor(0)
        model().selectRange(0, 5)
        keyClick(Qt.Key_F, Qt.ControlModifier)
        tryVerify(() => shown("code-editor-find") !== null)
        const field = shown("code-editor-find-input")
        tryVerify(() => field.activeFocus)
        compare(field.text, "alpha")
        verify(texts(shown("code-editor-find")).indexOf("1/3") >= 0)

        keyClick(Qt.Key_Return)
        tryVerify(() => texts(shown("code-editor-find")).indexOf("2/3") >= 0)
        compare(input().selectionStart, 11)
        compare(input().selectionEnd, 16)
        verify(field.activeFocus)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Return)
        tryVerify(() => texts(shown("code-editor-find")).indexOf("1/3") >= 0)
        model().selectFindMatch(-1, false)
        tryVerify(() => texts(shown("code-editor-find")).indexOf("3/3") >= 0)

        keyClick(Qt.Key_Escape)
        tryVerify(() => shown("code-editor-find") === null)
        tryVerify(() => input().activeFocus)
    }

    function test_key_bindings_run_the_line_commands_data() {
        return [
            { tag: "Alt+Down moves the line down", key: Qt.Key_Down, modifiers: Qt.AltModifier,
              before: "one\ntwo\n", caret: 1, after: "two\none\n" },
            { tag: "Alt+Up moves the line up", key: Qt.Key_Up, modifiers: Qt.AltModifier,
              before: "one\ntwo", caret: 5, after: "two\none" },
            { tag: "Alt+Shift+Down copies a last line without its break", key: Qt.Key_Down,
              modifiers: Qt.AltModifier | Qt.ShiftModifier, before: "one\ntwo", caret: 5, after: "one\ntwo\ntwo" },
            { tag: "Ctrl+Shift+K deletes the line", key: Qt.Key_K, modifiers: Qt.ControlModifier | Qt.ShiftModifier,
              before: "one\ntwo\nthree", caret: 5, after: "one\nthree" },
            { tag: "Ctrl+/ comments the line", key: Qt.Key_Slash, modifiers: Qt.ControlModifier,
              before: "x = 1\n", caret: 0, after: "# x = 1\n" },
            { tag: "Tab indents without a completion", key: Qt.Key_Tab, modifiers: Qt.NoModifier,
              before: "x", caret: 0, after: " x" },
        ]
    }

    function test_key_bindings_run_the_line_commands(data) {
        openFiles([{ name: "lines.py", text: data.before }])
        focusEditor(data.caret)
        keyClick(data.key, data.modifiers)
        tryCompare(input(), "text", data.after)
        verify(model().activeDirty)
    }

    function test_external_change_banner_offers_keep_and_reload() {
        openFiles([{ name: "shared.txt", text: "original\n" }])
        focusEditor(8)
        keyClick("!")
        tryVerify(() => model().activeDirty)
        editorRig.put("shared.txt", "from the device\n")
        editorRig.refresh()
        tryVerify(() => bannerLaidOut())
        verify(texts(shown("code-external-change-banner"))
               .indexOf("设备上的“shared.txt”已更新。重新加载会覆盖当前未保存内容。") >= 0)

        clickBannerButton("重新加载")
        tryVerify(() => shown("code-external-change-banner") === null)
        tryCompare(input(), "text", "from the device\n")
        compare(model().activeDirty, false)

        focusEditor(4)
        keyClick("?")
        editorRig.put("shared.txt", "changed again\n")
        editorRig.refresh()
        tryVerify(() => bannerLaidOut())
        clickBannerButton("保留修改")
        tryVerify(() => shown("code-external-change-banner") === null)
        compare(input().text, "from? the device\n")
    }

    function test_completion_card_shows_applies_and_dismisses() {
        editor.completionProvider = editorRig.completionProvider
        openFiles([{ name: "complete.py", text: "import o\n" }])
        editorRig.suggest("path", 0, 0)
        model().showFind()
        tryVerify(() => shown("code-editor-find-input") !== null && shown("code-editor-find-input").activeFocus)
        focusEditor(8)
        keyClick("s")
        tryVerify(() => shown("code-completion-preview") !== null, 5000)
        verify(texts(shown("code-completion-preview")).indexOf("path") >= 0)
        compare(shown("code-completion-preview").Accessible.name, "代码补全建议")

        // Escape drops the card and leaves the find box; the next one closes the box.
        keyClick(Qt.Key_Escape)
        tryVerify(() => shown("code-completion-preview") === null)
        verify(shown("code-editor-find") !== null)
        keyClick(Qt.Key_Escape)
        tryVerify(() => shown("code-editor-find") === null)
        tryVerify(() => input().activeFocus)

        keyClick(".")
        tryVerify(() => shown("code-completion-preview") !== null, 5000)
        keyClick(Qt.Key_Tab)
        tryCompare(input(), "text", "import os.path\n")
        compare(input().cursorPosition, 14)
        compare(shown("code-completion-preview"), null)
        compare(editorRig.completionRequests(), 2)

        // A deletion shows the removed text struck through; Enter applies it.
        editorRig.suggest("", 3, 0)
        keyClick("x")
        tryVerify(() => shown("code-completion-preview") !== null, 5000)
        verify(texts(shown("code-completion-preview")).indexOf("thx") >= 0)
        keyClick(Qt.Key_Return)
        tryCompare(input(), "text", "import os.pa\n")
        // Without a card Enter breaks the line.
        keyClick(Qt.Key_Return)
        tryCompare(input(), "text", "import os.pa\n\n")
    }

    function test_closing_an_unsaved_tab_asks_first() {
        openFiles([{ name: "keep.txt", text: "a" }, { name: "drop.txt", text: "b" }])
        focusEditor(1)
        keyClick("!")
        tryVerify(() => model().activeDirty)
        const tab = shown("code-tab-" + editorRig.path("drop.txt"))
        mouseClick(withProperty(tab, "tooltip", "关闭"))
        tryVerify(() => OrvexModalHost.topRoute !== null)
        OrvexModalHost.topRoute.close(false)
        tryVerify(() => OrvexModalHost.topRoute === null)
        compare(model().tabs.length, 2)

        mouseClick(withProperty(shown("code-tab-" + editorRig.path("drop.txt")), "tooltip", "关闭"))
        tryVerify(() => OrvexModalHost.topRoute !== null)
        OrvexModalHost.topRoute.close(true)
        tryVerify(() => model().tabs.length === 1)
        compare(editorRig.read("drop.txt"), "b")
    }

    function test_a_previewed_file_is_downloaded_where_the_user_chooses() {
        openFiles([{ name: "photo.png", text: "not really a picture" }])
        tryVerify(() => shown("code-editor-language") !== null)
        compare(shown("code-editor-language").text, model().activeKindLabel)
        verify(texts(statusBar()).indexOf("20 B") >= 0)
        let asked = null
        editor.chooseSavePath = (title, name, done) => { asked = title + "|" + name; done(null) }
        mouseClick(withProperty(statusBar(), "tooltip", "下载到本机"))
        compare(asked, "保存设备文件|photo.png")
        wait(200)
        compare(editorRig.readLocal("photo.png"), "")

        editor.chooseSavePath = (title, name, done) => done("file://" + editorRig.localPath(name))
        mouseClick(withProperty(statusBar(), "tooltip", "下载到本机"))
        tryVerify(() => editorRig.readLocal("photo.png") === "not really a picture", 20000)
    }
}
