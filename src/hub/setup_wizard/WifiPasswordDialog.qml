import QtQuick
import OrvexDeck

// The password of a secure network, answered exactly as typed (spaces count); "连接"
// needs at least one character. The network's name is not shown.
OrvexDialog {
    id: dialog

    readonly property bool canSubmit: editing.text.length > 0

    function submit() {
        if (canSubmit)
            OrvexModalRoute.close(editing.text)
    }

    objectName: "jetson-wifi-password-dialog"
    maxWidth: 420

    OrvexPlainTextEditingController { id: editing }

    title: Component { SetupDialogTitle { icon: 0xE10B; text: "连接 Wi-Fi" } }
    body: Component {
        OrvexTextField {
            objectName: "jetson-wifi-password-field"
            controller: editing
            hintText: "密码"
            autofocus: true
            obscureText: true
            enableSuggestions: false
            autocorrect: false
            maxLines: 1
            inputKey: "jetson-wifi-password-input"
            onSubmitted: text => dialog.submit()
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "jetson-wifi-password-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "jetson-wifi-password-connect"
            label: "连接"
            role: OrvexActionRole.Primary
            onPressed: dialog.canSubmit ? () => dialog.submit() : null
        }
    ]
}
