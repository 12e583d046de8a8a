import QtQuick
import OrvexDeck

// The workspace toolbar: the project root and what can be done with the project. Every
// button is disabled while the session works or an import runs.
Item {
    id: toolbar

    property Item host: null
    readonly property bool locked: host !== null && (host.panelState.busy || host.importing)

    function when(action) { return toolbar.locked ? null : action }

    objectName: "code-workspace-toolbar"
    implicitHeight: 42

    Row {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 2

        CodeToolbarButton {
            objectName: "code-open-root"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE247 // folder-open
            label: "更换工作目录"
            action: toolbar.when(() => toolbar.host.actions.promptRoot())
        }
        Text {
            objectName: "code-root-path"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, toolbar.width - 12 - 7 * 32 - (spinner.visible ? 20 : 0) - 8)
            leftPadding: 4
            text: toolbar.host.panelState.rootPath
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font: OrvexTextStyles.monospace(12.5).font
            color: OrvexTheme.palette.textSecondary
        }
        OrvexSpinner {
            id: spinner
            objectName: "code-toolbar-spinner"
            visible: toolbar.locked
            anchors.verticalCenter: parent.verticalCenter
            size: 14
        }
        Item { width: spinner.visible ? 6 : 0; height: 1 }
        CodeToolbarButton {
            objectName: "code-upload-files"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE19E // upload
            label: "上传本机文件"
            action: toolbar.when(() => toolbar.host.actions.uploadFiles())
        }
        CodeToolbarButton {
            objectName: "code-new-file"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE0C9 // file-plus
            label: "新建文件"
            action: toolbar.when(() => toolbar.host.actions.createEntry(false))
        }
        CodeToolbarButton {
            objectName: "code-new-folder"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE0D9 // folder-plus
            label: "新建文件夹"
            action: toolbar.when(() => toolbar.host.actions.createEntry(true))
        }
        CodeToolbarButton {
            objectName: "code-refresh"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE145 // refresh-cw
            label: "刷新文件"
            action: toolbar.when(() => toolbar.host.panelState.refresh())
        }
        CodeToolbarButton {
            objectName: "code-workspace-settings"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE154 // settings
            label: "工作区设置"
            action: toolbar.when(() => toolbar.host.actions.openSettings())
        }
        CodeToolbarButton {
            objectName: "code-open-agent"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xE412 // sparkles
            label: "在 Agent 中继续"
            action: toolbar.when(() => { if (typeof toolbar.host.onOpenInAgent === "function") toolbar.host.onOpenInAgent() })
        }
    }
}
