import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import OrvexDeck

// The Code panel's editor column: tabs of the open documents, the banner for a file that
// changed on the device, the text surface with its gutter, find box and completion card,
// and the status bar. CodeEditorState decides; this view draws it and asks the user.
Item {
    id: editor

    property QtObject session: null
    property QtObject completionProvider: null
    // Called with a remote path and a suggested file name; unset, the column saves the
    // file itself through downloadPath.
    property var onDownload: null
    // Asks where to save: called with the title, the suggested name and a callback that
    // takes the chosen file address or null. The native save dialog unless replaced.
    property var chooseSavePath: (title, suggestedName, done) => {
        saveDialog.done = done
        saveDialog.title = title
        saveDialog.selectedFile = saveDialog.currentFolder + "/" + encodeURIComponent(suggestedName)
        saveDialog.open()
    }
    readonly property CodeEditorState editorModel: workspaceEditor
    readonly property var colors: OrvexTheme.colors

    objectName: "code-editor"

    CodeEditorState {
        id: workspaceEditor
        session: editor.session
        completionProvider: editor.completionProvider
        onEditorFocusRequested: if (surfaceLoader.item) surfaceLoader.item.focusEditor()
        onFindFocusRequested: if (surfaceLoader.item) surfaceLoader.item.focusFind()
        onRevealRequested: if (surfaceLoader.item) surfaceLoader.item.revealLater()
        onDownloadSaved: OrvexToasts.show("文件已保存到本机。", OrvexToastTone.Success)
    }
    Connections {
        target: OrvexTheme
        function onChanged() { workspaceEditor.configure(OrvexTheme.dark) }
    }
    Component.onCompleted: workspaceEditor.configure(OrvexTheme.dark)

    function baseName(path) { return path.substring(path.lastIndexOf("/") + 1) }

    // Saves a device file on this computer where the user chooses; a download the
    // workspace would drop (busy, not ready) shows nothing.
    function downloadPath(remotePath, suggestedName) {
        if (typeof editor.onDownload === "function") {
            editor.onDownload(remotePath, suggestedName)
            return
        }
        editor.chooseSavePath("保存设备文件", suggestedName, chosen => {
            if (chosen)
                workspaceEditor.downloadToLocal(remotePath, String(chosen))
        })
    }

    FileDialog {
        id: saveDialog
        property var done: null
        fileMode: FileDialog.SaveFile
        currentFolder: workspaceEditor.downloadsFolder()
        onAccepted: finish(selectedFile)
        onRejected: finish(null)
        function finish(chosen) {
            const callback = done
            done = null
            if (typeof callback === "function")
                callback(chosen)
        }
    }

    function closeDocument(path) {
        if (workspaceEditor.closeDocument(path))
            return
        const route = OrvexModalHost.showOrvexConfirmDialog({
            title: "关闭未保存的文件？",
            message: "“" + baseName(path) + "”中的修改尚未保存。",
            confirmLabel: "放弃修改",
            confirmRole: OrvexActionRole.Destructive
        })
        route.whenFinished(confirmed => { if (confirmed) workspaceEditor.forceClose([path]) })
    }

    function closeDocuments(paths) {
        const copy = paths.slice()
        if (copy.length === 0)
            return
        const dirty = workspaceEditor.dirtyCount(copy)
        if (dirty === 0) {
            workspaceEditor.forceClose(copy)
            return
        }
        let message = "有 " + dirty + " 个文件包含未保存的修改，关闭后这些修改将丢失。"
        if (dirty === 1)
            for (const tab of workspaceEditor.tabs)
                if (tab.dirty && copy.indexOf(tab.path) >= 0)
                    message = "“" + tab.name + "”中的修改尚未保存。"
        const route = OrvexModalHost.showOrvexConfirmDialog({
            title: "关闭未保存的文件？", message: message,
            confirmLabel: "放弃修改", confirmRole: OrvexActionRole.Destructive
        })
        route.whenFinished(confirmed => { if (confirmed) workspaceEditor.forceClose(copy) })
    }

    function showTabMenu(path, position) {
        const right = workspaceEditor.pathsRightOf(path)
        const route = OrvexModalHost.showOrvexMenu(Qt.rect(position.x, position.y, 1, 1), [
            { value: "close", label: "关闭标签页" },
            { value: "closeRight", label: "关闭右侧标签页", enabled: right.length > 0 },
            { value: "closeAll", label: "关闭全部标签页" }
        ], 200, editor)
        route.whenFinished(value => {
            if (!route.ownerAlive)
                return
            if (value === "close") editor.closeDocument(path)
            else if (value === "closeRight") editor.closeDocuments(right)
            else if (value === "closeAll") editor.closeDocuments(workspaceEditor.allPaths())
        })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Tabs
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            color: editor.colors.backgroundMuted
            RowLayout {
                anchors.fill: parent
                spacing: 0
                ListView {
                    id: tabList
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    orientation: ListView.Horizontal
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: workspaceEditor.tabs
                    delegate: CodeEditorTab {
                        required property var modelData
                        height: tabList.height
                        document: modelData
                        onActivate: () => workspaceEditor.selectDocument(modelData.path)
                        onClose: () => editor.closeDocument(modelData.path)
                        onMenu: position => editor.showTabMenu(modelData.path, position)
                        // The line between neighbouring tabs.
                        Rectangle {
                            anchors.right: parent.right
                            width: 1
                            height: parent.height
                            color: editor.colors.separator
                        }
                    }
                }
                Rectangle {
                    visible: workspaceEditor.activeIsText
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    color: editor.colors.separator
                }
                OrvexIconButton {
                    objectName: "code-save-file"
                    visible: workspaceEditor.activeIsText
                    icon: 0xE06C // check: save
                    tooltip: "保存"
                    onPressed: workspaceEditor.canSave ? () => workspaceEditor.save() : null
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: editor.colors.separator }

        CodeExternalChangeBanner {
            visible: workspaceEditor.activeExternalChange
            Layout.fillWidth: true
            name: editor.baseName(workspaceEditor.activePath)
            onKeep: () => workspaceEditor.keepLocalChanges()
            onReload: () => workspaceEditor.reloadFromRemote()
        }
        Rectangle {
            visible: workspaceEditor.activeExternalChange
            Layout.fillWidth: true; Layout.preferredHeight: 1; color: editor.colors.separator
        }

        // Body
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                id: surfaceLoader
                anchors.fill: parent
                active: workspaceEditor.activeIsText
                sourceComponent: CodeEditorSurface { editorState: workspaceEditor }
            }
            Column {
                visible: !workspaceEditor.hasDocument
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: String.fromCodePoint(0xE0CC)
                    font.family: "lucide"
                    font.pixelSize: 34
                    color: editor.colors.textTertiary
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "选择左侧文件开始编辑"
                    font: OrvexTextStyles.style(14, Font.Medium, 0, 1.2).font
                    color: editor.colors.textPrimary
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "修改会自动保存到当前设备"
                    font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.2).font
                    color: editor.colors.textTertiary
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: editor.colors.separator }

        CodeEditorStatusBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            editorState: workspaceEditor
            onDownload: (path, name) => editor.downloadPath(path, name)
        }
    }
}
