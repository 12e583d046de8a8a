import QtQuick
import OrvexDeck

// The arm's "上位机" panel: the servo-controller canvas at its fixed 1200 x 575, scaled
// uniformly to fit and centred. The editor's questions become the kit's dialogs (the
// group picker, the name prompt, the destructive confirmation) and its notices become
// neutral two-second toasts. The workbench keeps the panel once built: hiding it stops a
// run, and the first showing lists the groups silently. The arm's last failure (a slider's
// pulse the gateway did not take) shows in the heading row, where it moves nothing under
// the pointer.
WorkbenchPanel {
    id: panel

    property BrevianController controller: null
    property string host: ""
    property string username: ""
    property string password: ""
    readonly property BrevianActionEditor editor: actionEditor
    property bool listedOnce: false

    objectName: "brevian-action-editor-panel"
    title: "上位机"
    trailing: Component {
        Text {
            objectName: "brevian-editor-arm-error"
            visible: text.length > 0
            width: Math.min(implicitWidth, panel.width * 0.7)
            elide: Text.ElideRight
            text: panel.controller !== null ? panel.controller.errorMessage : ""
            font.pixelSize: 13
            // The overview's failure red.
            color: "#E0533D"
        }
    }

    function listWhenShown() {
        if (!listedOnce && visible && width > 0) {
            listedOnce = true
            Qt.callLater(() => { if (panel.visible) actionEditor.refreshGroups(true) })
        }
    }
    onVisibleChanged: {
        if (!visible)
            actionEditor.stopRun()
        listWhenShown()
    }
    onWidthChanged: listWhenShown()
    Component.onCompleted: listWhenShown()

    function pickGroup(purpose) {
        OrvexModalHost.showOrvexDialog(pickerDialog, { properties: {
            loader: (onListed, onFailed) => actionEditor.listForPicker(onListed, onFailed),
            onLoaded: names => actionEditor.pickerListed(names)
        } }).whenFinished(name => {
            if (typeof name === "string" && name.length > 0)
                actionEditor.picked(purpose, name)
        })
    }

    BrevianActionEditor {
        id: actionEditor
        controller: panel.controller
        host: panel.host
        username: panel.username
        password: panel.password
        onNotice: message => OrvexToasts.show(message, OrvexToastTone.Neutral, 2000)
        onPickRequested: purpose => panel.pickGroup(purpose)
        onSaveNameRequested: prefill => OrvexModalHost.showOrvexTextPrompt({
            title: "保存动作组", hint: "动作组名称", confirmLabel: "保存", initialValue: prefill
        }).whenFinished(name => {
            if (typeof name === "string")
                actionEditor.saveAs(name)
        })
        onConfirmRequested: (purpose, name, title, message, confirmLabel) => OrvexModalHost.showOrvexConfirmDialog({
            title: title, message: message, confirmLabel: confirmLabel, confirmRole: OrvexActionRole.Destructive
        }).whenFinished(confirmed => {
            if (confirmed === true)
                actionEditor.confirmed(purpose, name)
        })
    }

    Component {
        id: pickerDialog
        BrevianGroupPickerDialog {}
    }

    Item {
        id: stage
        anchors.fill: parent

        BrevianActionCanvas {
            id: canvas
            editor: actionEditor
            readonly property real fit: Math.min(stage.width / width, stage.height / height)
            scale: fit > 0 ? fit : 1
            transformOrigin: Item.TopLeft
            x: (stage.width - width * scale) / 2
            y: (stage.height - height * scale) / 2
        }
    }
}
