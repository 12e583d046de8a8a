import QtQuick
import OrvexDeck

// Keeps an input item (TextInput or TextEdit) and the owner's text-editing controller
// in step: the controller's text and selection are shown; every edit goes through the
// formatters and the length limit, into the controller, and out through `onEdited`.
QtObject {
    id: sync

    property Item input: null
    property OrvexTextEditingController controller: null
    // Functions from the edited text to the text kept, applied in order.
    property var formatters: null
    // Below 0: no limit. Applied after the formatters.
    property int maxLength: -1
    // Called with the text after every edit by the user.
    property var onEdited: null

    property bool _applying: false
    property string _lastText: ""

    function pull() {
        if (!input || !controller)
            return
        _applying = true
        if (input.text !== controller.text)
            input.text = controller.text
        _lastText = input.text
        const start = controller.selectionStart
        const end = controller.selectionEnd
        if (input.selectionStart !== Math.min(start, end) || input.selectionEnd !== Math.max(start, end))
            input.select(start, end)
        _applying = false
    }

    // The input's text changed: by the user unless we are applying the controller.
    function edited() {
        if (_applying || !input)
            return
        // Reading the text copies the whole document: once per edit.
        const typed = input.text
        let text = typed
        if (Array.isArray(formatters))
            for (const format of formatters)
                if (typeof format === "function")
                    text = String(format(text, _lastText))
        text = OrvexTextInputRules.limitLength(_lastText, text, maxLength)
        if (text !== typed) {
            _applying = true
            // An edit at the end keeps the cursor at the end of what is kept.
            const atEnd = input.cursorPosition === typed.length
            const cursor = atEnd ? text.length : Math.min(input.cursorPosition, text.length)
            input.text = text
            input.cursorPosition = cursor
            _applying = false
        }
        const changed = text !== _lastText
        _lastText = text
        if (controller) {
            _applying = true
            controller.text = text
            controller.setSelection(input.selectionStart, input.selectionEnd)
            _applying = false
        }
        if (changed && typeof onEdited === "function")
            onEdited(text)
    }

    function selectionMoved() {
        if (_applying || !input || !controller)
            return
        _applying = true
        controller.setSelection(input.selectionStart, input.selectionEnd)
        _applying = false
    }

    onInputChanged: pull()
    onControllerChanged: pull()

    property Connections _fromController: Connections {
        target: sync.controller
        function onTextChanged() { if (!sync._applying) sync.pull() }
        function onSelectionChanged() { if (!sync._applying) sync.pull() }
    }
    property Connections _fromInput: Connections {
        target: sync.input
        function onTextChanged() { sync.edited() }
        function onSelectionStartChanged() { sync.selectionMoved() }
        function onSelectionEndChanged() { sync.selectionMoved() }
        function onCursorPositionChanged() { sync.selectionMoved() }
    }
}
