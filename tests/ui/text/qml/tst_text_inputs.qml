import QtQuick
import QtTest
import OrvexDeck

// The text field, the code editor surface and the dissolving search box, driven
// through their owners' controllers and the keyboard.
TestCase {
    id: testCase
    name: "OrvexTextInputs"
    when: windowShown

    property var changes: []
    property var submitted: []
    property int outsideTaps: 0

    Window {
        id: window
        width: 640
        height: 480
        visible: true

        Column {
            x: 10
            y: 10
            spacing: 10
            Rectangle { id: focusHolder; width: 40; height: 20; activeFocusOnTab: true }
            OrvexTextField {
                id: field
                width: 300
                label: "设备名称"
                hintText: "输入名称"
                controller: OrvexPlainTextEditingController { id: fieldText }
                inputKey: "name-input"
                onChanged: text => testCase.changes.push(text)
                onSubmitted: text => testCase.submitted.push(text)
            }
            OrvexDissolveSearchField {
                id: search
                width: 300
                height: 42
                hintText: "搜索固件"
                controller: OrvexPlainTextEditingController { id: searchText }
                inputKey: "search-input"
                clearButtonKey: "search-clear"
                clearEffectKey: "search-dissolve"
                onChanged: text => testCase.changes.push(text)
            }
            OrvexCodeEditorField {
                id: editor
                width: 300
                height: 120
                controller: OrvexPlainTextEditingController { id: code }
                // A pitch well apart from the font's own spacing.
                style: ({ font: Qt.font({ family: "DejaVu Sans Mono", pixelSize: 13 }), lineHeight: 24 })
                onChanged: text => testCase.changes.push(text)
            }
        }
    }

    Component {
        id: fieldComponent
        OrvexTextField {
            width: 200
            controller: OrvexPlainTextEditingController {}
        }
    }

    function init() {
        changes = []
        submitted = []
        outsideTaps = 0
        fieldText.text = ""
        searchText.text = ""
        OrvexPlatformSettings.disableAnimations = false
        window.requestActivate()
        tryVerify(() => window.active)
        focusHolder.forceActiveFocus()
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
        search._cancelClearEffect()
    }

    function test_fieldShowsTheControllerAndReportsEdits() {
        const input = findChild(field, "name-input")
        verify(findChild(field, "orvex-text-field-hint").visible)
        fieldText.text = "机械臂"
        compare(input.text, "机械臂")
        verify(!findChild(field, "orvex-text-field-hint").visible)
        compare(changes, [], "the owner's own changes are not reported back")

        input.forceActiveFocus()
        input.cursorPosition = input.text.length
        keyClick(Qt.Key_A)
        compare(fieldText.text, "机械臂a")
        compare(changes, ["机械臂a"])
        keyClick(Qt.Key_Return)
        compare(submitted, ["机械臂a"])
        compare(findChild(field, "orvex-text-field-box").border.width, 1.4, "focus thickens the border")
        tryCompare(findChild(field, "orvex-text-field-box").border, "color", OrvexTheme.palette.accent)
    }

    function test_paddingAndKeyboardFollowTheLines_data() {
        return [
            { tag: "one line", props: {}, padding: { left: 11, top: 10 }, multi: false },
            { tag: "three lines", props: { maxLines: 3 }, padding: { left: 11, top: 9 }, multi: true },
            { tag: "expanding", props: { expands: true, maxLines: 3, minLines: 2, height: 200 }, padding: { left: 11, top: 9 }, multi: true },
        ]
    }

    function test_paddingAndKeyboardFollowTheLines(data) {
        const f = createTemporaryObject(fieldComponent, window.contentItem, data.props)
        compare(f.padding.left, data.padding.left)
        compare(f.padding.top, data.padding.top)
        compare((f.effectiveInputHints & Qt.ImhMultiLine) !== 0, data.multi)
        compare(f.input.toString().indexOf("TextEdit") >= 0, data.multi)
        if (data.props.expands)
            compare(f.appliedMaxLines, -1, "an expanding field applies no line limits")
    }

    Component {
        id: prefixComponent
        Text { text: "¥" }
    }

    function test_prefixRemovesTheHorizontalPadding() {
        const f = createTemporaryObject(fieldComponent, window.contentItem, { prefix: prefixComponent })
        compare(f.padding.left, 0)
        compare(f.padding.right, 0)
    }

    function test_formattersRunFirstAndTheLengthLimitLast() {
        const f = createTemporaryObject(fieldComponent, window.contentItem, {
            maxLength: 4,
            inputFormatters: [ text => text.toUpperCase() + text.toUpperCase() ],
        })
        f.input.forceActiveFocus()
        keyClick(Qt.Key_A)
        compare(f.controller.text, "AA", "the caller's formatter ran")
        keyClick(Qt.Key_B)
        compare(f.controller.text, "AABA", "its output was then cut to the limit")
    }

    function test_obscuredFieldShowsDots() {
        const f = createTemporaryObject(fieldComponent, window.contentItem, { obscureText: true })
        f.controller.text = "secret"
        compare(f.input.displayText, "••••••")
        verify((f.effectiveInputHints & Qt.ImhNoPredictiveText) !== 0)
    }

    function test_disabledFieldTakesNoFocusAndDimsItsLabel() {
        const f = createTemporaryObject(fieldComponent, window.contentItem, { enabled: false, label: "密码" })
        f.input.forceActiveFocus()
        verify(!f.input.activeFocus)
        compare(findChild(f, "orvex-text-field-label").color, OrvexTheme.palette.textTertiary)
    }

    function test_tapOutsideCallsTheCallbackInsteadOfUnfocusing() {
        const f = createTemporaryObject(fieldComponent, window.contentItem,
            { y: 400, onTapOutside: () => testCase.outsideTaps++ })
        f.input.forceActiveFocus()
        mouseClick(window.contentItem, 600, 20)
        compare(outsideTaps, 1)
        mouseClick(f.input)
        compare(outsideTaps, 1, "a press inside is not outside")
    }

    function test_codeEditorEditsThroughItsControllerAndRingsOnFocus() {
        const input = findChild(editor, "code-editor-input")
        code.text = "print(1)"
        compare(input.text, "print(1)")
        compare(findChild(editor, "orvex-code-editor-ring").border.width, 0)
        input.forceActiveFocus()
        compare(findChild(editor, "orvex-code-editor-ring").border.width, 1)
        input.cursorPosition = 0
        keyClick(Qt.Key_Return)
        compare(code.text, "\nprint(1)")
        compare(changes, ["\nprint(1)"])
        code.setSelection(1, 6)
        compare(input.selectedText, "print")
    }

    // Lines sit at the style's line height however the text came in: set whole, split by
    // Enter, pasted; undoing them leaves no step of the line height's own behind.
    function test_codeEditorLinesKeepTheStyleLineHeight() {
        const input = findChild(editor, "code-editor-input")
        const pitch = 24
        // How far below the first line a line starts.
        const lineTop = line => input.positionToRectangle(code.text.split("\n").slice(0, line).join("\n").length
                                                            + (line > 0 ? 1 : 0)).y - input.positionToRectangle(0).y
        code.text = "a = 1\nb = 2\nc = 3"
        tryVerify(() => Math.abs(lineTop(2) - 2 * pitch) < 0.5, 1000, "set whole")
        input.forceActiveFocus()
        tryVerify(() => input.activeFocus)
        input.cursorPosition = 5
        keyClick(Qt.Key_Return)
        compare(code.text, "a = 1\n\nb = 2\nc = 3")
        tryVerify(() => Math.abs(lineTop(3) - 3 * pitch) < 0.5, 1000, "split by Enter")
        input.insert(0, "x\ny\n")
        tryVerify(() => Math.abs(lineTop(5) - 5 * pitch) < 0.5, 1000, "pasted")
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(code.text, "a = 1\n\nb = 2\nc = 3")
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(code.text, "a = 1\nb = 2\nc = 3")
        verify(!input.canUndo, "the line height took no undo step of its own")
        compare(lineTop(2), 2 * pitch)
    }

    function test_clearReportsEmptyAtOnceAndDissolves() {
        searchText.text = "esp32"
        const input = findChild(search, "search-input")
        input.forceActiveFocus()
        const clear = findChild(search, "search-clear")
        verify(clear.visible)
        mouseClick(clear)
        compare(changes, [""], "reported before the effect plays")
        compare(searchText.text, "")
        verify(search.effectRunning)
        verify(!clear.visible, "no clear button while the effect runs")
        compare(findChild(search, "search-dissolve").text, "esp32")
        tryVerify(() => !search.effectRunning, 2000)
        verify(input.activeFocus, "focus comes back")
        verify(!clear.visible, "no clear button on an empty field")
    }

    function test_typingDuringTheEffectEndsItAndKeepsTheCharacter() {
        searchText.text = "stm32"
        const input = findChild(search, "search-input")
        input.forceActiveFocus()
        mouseClick(findChild(search, "search-clear"))
        verify(search.effectRunning)
        keyClick(Qt.Key_K)
        verify(!search.effectRunning)
        compare(searchText.text, "k")
        compare(changes, ["", "k"])
    }

    function test_reducedMotionClearsWithoutEffectAndKeepsFocus() {
        OrvexPlatformSettings.disableAnimations = true
        searchText.text = "avr"
        const input = findChild(search, "search-input")
        input.forceActiveFocus()
        mouseClick(findChild(search, "search-clear"))
        verify(!search.effectRunning)
        compare(searchText.text, "")
        compare(changes, [""])
        verify(input.activeFocus)
    }
}
