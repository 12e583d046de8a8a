import QtQuick
import OrvexDeck

// A one-line field over a profile value: every edit goes to onChanged at once. When the
// value changes elsewhere the text follows and the caret keeps its offset (clamped to
// the new text); the field's own edit coming back changes nothing.
OrvexTextField {
    id: field

    property string value
    property var onValueEdited: null

    controller: OrvexPlainTextEditingController {
        id: textController
    }
    Component.onCompleted: textController.text = value
    onChanged: text => {
        if (field.enabled && typeof field.onValueEdited === "function")
            field.onValueEdited(text)
    }
    onValueChanged: {
        if (textController.text === value)
            return
        const caret = Math.min(textController.selectionEnd, value.length)
        textController.text = value
        textController.setSelection(caret, caret)
    }
}
