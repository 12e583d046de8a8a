import QtQuick
import QtQuick.Dialogs
import OrvexDeck

// What the Code panel asks the user before acting: the entry menu and its dialogs, new
// files and folders, the project root, replace-all, the local file dialogs and the
// import's conflict question. Answers go to the panel's state, which does the work and
// reports it; an answer that arrives after the panel has gone is dropped.
Item {
    id: actions

    property Item host: null
    readonly property CodeWorkspacePanelState panelState: host ? host.panelState : null
    // The remote path a pending save or folder dialog downloads.
    property string downloadSource

    function alive() { return actions.host !== null && actions.panelState !== null }

    function showEntryMenu(path, position) {
        const folder = panelState.isDirectory(path)
        const route = OrvexModalHost.showOrvexMenu(Qt.rect(position.x, position.y, 1, 1), [
            { value: "open", label: folder ? "展开" : "打开", icon: folder ? 0xE247 : 0xE0C0 },
            { value: "copyPath", label: "复制路径", icon: 0xE09E },
            { value: "download", label: "下载到本机", icon: 0xE0B2 },
            { value: "copy", label: "复制到…", icon: 0xE3FD },
            { value: "move", label: "移动到…", icon: 0xE121 },
            { value: "rename", label: "重命名", icon: 0xE1F9 },
            { value: "delete", label: "删除", icon: 0xE18E, destructive: true, dividerBefore: true }
        ], 200, actions)
        route.whenFinished(value => {
            if (!route.ownerAlive || !actions.alive())
                return
            if (value === "open") panelState.openEntry(path)
            else if (value === "copyPath") panelState.copyPath(path)
            else if (value === "download") downloadEntry(path)
            else if (value === "copy") transferEntry(path, false)
            else if (value === "move") transferEntry(path, true)
            else if (value === "rename") renameEntry(path)
            else if (value === "delete") deleteEntry(path)
        })
    }

    function deleteEntry(path) {
        const folder = panelState.isDirectory(path)
        OrvexModalHost.showOrvexConfirmDialog({
            title: "删除“" + panelState.nameOf(path) + "”？",
            message: folder ? "文件夹中的所有文件都会从设备上删除，此操作无法撤销。" : "文件会从设备上删除，此操作无法撤销。",
            confirmLabel: "删除",
            cancelLabel: "取消",
            confirmRole: OrvexActionRole.Destructive,
            dialogKey: "code-delete-dialog"
        }).whenFinished(confirmed => { if (confirmed && actions.alive()) panelState.deleteEntry(path) })
    }

    // Yields the trimmed, non-empty name to then(name); nothing on cancel.
    function promptName(title, label, confirmLabel, initialValue, then) {
        OrvexModalHost.showOrvexTextPrompt({
            title: title, hint: label, confirmLabel: confirmLabel, initialValue: initialValue
        }).whenFinished(name => {
            if (typeof name === "string" && name.length > 0 && actions.alive())
                then(name)
        })
    }

    function renameEntry(path) {
        promptName("重命名", "新名称", "完成", panelState.nameOf(path), name => panelState.renameEntry(path, name))
    }

    function createEntry(directory) {
        if (directory)
            promptName("新建文件夹", "文件夹名称", "创建", "", name => panelState.createEntry(true, name))
        else
            promptName("新建文件", "文件名称，例如 main.py", "创建", "", name => panelState.createEntry(false, name))
    }

    function transferEntry(path, move) {
        pickDirectory({
            initialPath: panelState.parentOf(path),
            title: move ? "移动到设备文件夹" : "复制到设备文件夹",
            confirmLabel: move ? "移动到此处" : "复制到此处",
            description: move ? "选择设备中的目标文件夹。未保存的编辑内容会继续保留在移动后的文件中。"
                              : "选择设备中的目标文件夹。若存在同名项目，会自动创建带编号的副本。",
            canSelect: destination => panelState.canSelectDestination(path, destination, move),
            refusalText: panelState.refusalText(path)
        }, destination => panelState.transferEntry(path, destination, move))
    }

    function promptRoot() {
        pickDirectory({
            initialPath: panelState.rootPath,
            title: "选择设备项目目录",
            confirmLabel: "使用此目录",
            description: "选择后，文件浏览、编辑和终端都会以此目录为项目根目录。",
            canSelect: null,
            refusalText: ""
        }, path => panelState.openRoot(path))
    }

    // The remote folder chooser; then(path) with the chosen folder.
    function pickDirectory(options, then) {
        const picker = directoryPicker.createObject(actions, {
            session: host.session,
            initialPath: options.initialPath,
            title: options.title,
            confirmLabel: options.confirmLabel,
            message: options.description,
            canSelect: options.canSelect,
            unavailableMessage: options.refusalText
        })
        picker.chosen.connect(path => {
            if (actions.alive())
                then(path)
        })
        picker.open().whenFinished(() => picker.destroy())
    }

    function downloadEntry(path) {
        downloadSource = path
        if (panelState.isDirectory(path))
            folderDialog.open()
        else
            downloadPath(path, panelState.nameOf(path))
    }

    // The download of one remote file through the save dialog (also the editor's).
    function downloadPath(path, name) {
        downloadSource = path
        saveDialog.selectedFile = saveDialog.currentFolder + "/" + encodeURIComponent(name)
        saveDialog.open()
    }

    function uploadFiles() { openDialog.open() }

    function openSettings() {
        const dialog = settingsDialog.createObject(actions, { session: host.session })
        dialog.open().whenFinished(() => dialog.destroy())
    }

    function replaceAll() {
        const query = host.searchController.text.trim()
        if (query.length === 0)
            return
        OrvexModalHost.showOrvexConfirmDialog({
            title: "替换所有匹配内容？",
            message: panelState.replaceConfirmMessage(query, host.replaceController.text),
            confirmLabel: "全部替换",
            cancelLabel: "取消",
            dialogKey: "code-replace-dialog"
        }).whenFinished(confirmed => {
            if (confirmed && actions.alive())
                panelState.replaceAll(query, host.replaceController.text)
        })
    }

    Connections {
        target: actions.panelState
        function onImportConflict(message) {
            OrvexModalHost.showOrvexDialog(conflictDialog, { properties: { message: message } })
                .whenFinished(choice => {
                    if (actions.alive())
                        panelState.answerConflict(typeof choice === "number" ? choice : 0)
                })
        }
    }

    Component {
        id: conflictDialog
        OrvexDialog {
            id: dialog
            property string message
            objectName: "code-import-conflict-dialog"
            titleText: "目标位置已有同名内容"
            maxWidth: 420
            body: Component {
                Text {
                    objectName: "code-import-conflict-message"
                    readonly property var textStyle: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5)
                    text: dialog.message
                    font: textStyle.font
                    lineHeightMode: Text.FixedHeight
                    lineHeight: textStyle.lineHeight
                    color: OrvexTheme.palette.textSecondary
                    wrapMode: Text.Wrap
                }
            }
            actions: [
                OrvexDialogAction {
                    objectName: "code-import-cancel"
                    label: "取消"
                    role: OrvexActionRole.Secondary
                    onPressed: () => OrvexModalRoute.close(0)
                },
                OrvexDialogAction {
                    objectName: "code-import-keep-both"
                    label: "保留两份"
                    role: OrvexActionRole.Secondary
                    onPressed: () => OrvexModalRoute.close(1)
                },
                OrvexDialogAction {
                    objectName: "code-import-replace"
                    label: "替换并合并"
                    role: OrvexActionRole.Primary
                    onPressed: () => OrvexModalRoute.close(2)
                }
            ]
        }
    }

    FileDialog {
        id: openDialog
        title: "上传本机文件"
        fileMode: FileDialog.OpenFiles
        currentFolder: OrvexFileDialogs.startFolder
        onAccepted: if (actions.alive()) actions.host.uploadPicked(selectedFiles)
    }
    FileDialog {
        id: saveDialog
        title: "保存设备文件"
        fileMode: FileDialog.SaveFile
        currentFolder: OrvexFileDialogs.startFolder
        onAccepted: if (actions.alive()) panelState.downloadFile(actions.downloadSource, selectedFile)
    }
    FolderDialog {
        id: folderDialog
        currentFolder: OrvexFileDialogs.startFolder
        onAccepted: if (actions.alive()) panelState.downloadDirectory(actions.downloadSource, selectedFolder)
    }

    Component { id: directoryPicker; CodeDirectoryPicker {} }
    Component { id: settingsDialog; CodeWorkspaceSettingsDialog {} }
}
