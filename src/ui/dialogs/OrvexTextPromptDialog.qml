import QtQuick
import OrvexDeck

// A one-line text entry: closes its route with the entered text, trimmed, and only
// when something is left after trimming; "取消" (or a dismissal) closes it with none.
// An obscured entry is a secret (a Wi-Fi password may begin or end with a space): it
// is returned as typed.
// Opened by OrvexModalHost.showOrvexTextPrompt.
OrvexDialog {
    id: prompt

    property string hint
    property string confirmLabel: "确定"
    property string initialValue
    property bool obscureText: false

    readonly property string trimmed: obscureText ? editing.text : editing.text.trim()
    readonly property OrvexTextEditingController controller: editing

    function submit() {
        const value = prompt.trimmed
        if (value.length > 0)
            OrvexModalRoute.close(value)
    }

    maxWidth: 420

    OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: {
            text = prompt.initialValue
            selectAll()
        }
    }

    body: Component {
        OrvexTextField {
            objectName: "orvex-text-prompt-field"
            controller: editing
            hintText: prompt.hint
            autofocus: true
            obscureText: prompt.obscureText
            enableSuggestions: !prompt.obscureText
            autocorrect: !prompt.obscureText
            maxLines: 1
            textInputAction: Qt.EnterKeyDone
            textAlign: Text.AlignLeft
            borderRadius: 7
            inputKey: "orvex-text-prompt-input"
            onSubmitted: text => prompt.submit()
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "orvex-text-prompt-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "orvex-text-prompt-confirm"
            label: prompt.confirmLabel
            role: OrvexActionRole.Primary
            onPressed: prompt.trimmed.length > 0 ? () => prompt.submit() : null
        }
    ]
}
