import QtQuick
import OrvexDeck

// The device workbench's "Code" panel: the device's remote project as a file tree,
// searched, edited in tabs and used from terminals. The workbench hands in the session,
// the code terminals, the optional completion provider and the way on to the agent; the
// panel creates and disposes none of them.
WorkbenchPanel {
    id: panel

    property QtObject session: null
    property SshTerminalWorkspace terminals: null
    property QtObject completionProvider: null
    property var onOpenInAgent: null

    readonly property CodeWorkspacePanelState panelState: workspaceState
    readonly property alias actions: entryActions
    readonly property OrvexTextEditingController searchController: searchText
    readonly property OrvexTextEditingController replaceController: replaceText
    // The editor column of the layout on screen.
    property Item editor: null
    property bool terminalExpanded: false
    // The narrow layout's segment: 0 files, 1 editor, 2 terminal.
    property int narrowSection: 0
    property bool dropHovering: false
    property bool completed: false
    readonly property bool importing: workspaceState.importing
    readonly property string importStatus: workspaceState.importStatus
    // Opening a file switches to the editor when the window, not the panel, is narrow.
    readonly property bool windowNarrow: Window.window !== null && Window.window.width < 760

    function queueSearch(text) { workspaceState.queueSearch(text) }

    function clearSearch() {
        searchText.clear()
        workspaceState.clearSearch()
    }

    function tapEntry(path) {
        if (workspaceState.tapEntry(path) && windowNarrow)
            narrowSection = 1
    }

    function openSearchMatch(index) { workspaceState.openSearchMatch(index) }

    function handleDropped(urls) {
        dropHovering = false
        if (workspaceState.busy || importing || urls.length === 0)
            return
        workspaceState.importDropped(urls)
    }

    function uploadPicked(urls) {
        if (importing || urls.length === 0)
            return
        workspaceState.uploadFiles(urls)
    }

    objectName: "code-workspace-panel-frame"
    title: "Code"
    trailing: Component {
        CodeConnectionBadge { stage: workspaceState.stage; username: workspaceState.username }
    }

    CodeWorkspacePanelState {
        id: workspaceState
        session: panel.session
        terminals: panel.terminals
        // A session handed in later is prepared like the first one.
        onSessionChanged: if (panel.completed) prepare()
        onMatchOpened: (path, line) => {
            if (panel.windowNarrow)
                panel.narrowSection = 1
            // After the frame that shows the document.
            Qt.callLater(() => {
                const editor = panel.editor
                if (!editor || editor.editorModel.activePath !== path)
                    return
                if (line > 0)
                    editor.editorModel.selectLine(line, searchText.text.trim())
                else
                    editor.editorModel.editorFocusRequested()
            })
        }
    }
    OrvexPlainTextEditingController { id: searchText }
    OrvexPlainTextEditingController { id: replaceText }
    CodeEntryActions { id: entryActions; host: panel }

    Component.onCompleted: {
        completed = true
        workspaceState.prepare()
    }

    OrvexFadePageSwitcher {
        id: body
        objectName: "code-workspace-panel"
        anchors.fill: parent
        duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(250)
        maintainState: false
        pageKey: workspaceState.stage === "failed" ? "failed" : workspaceState.stage === "ready" ? "ready" : "opening"
        page: pageKey === "failed" ? failedPage : pageKey === "ready" ? readyPage : openingPage
    }

    Component {
        id: openingPage
        CodeStatusView {
            objectName: "code-stage-opening"
            busy: true
            title: "正在打开设备工作区"
            message: "已复用当前设备的 SSH 连接，正在读取远端文件。"
        }
    }
    Component {
        id: failedPage
        CodeStatusView {
            objectName: "code-stage-failed"
            icon: 0xE077 // circle-alert
            title: "无法打开设备工作区"
            message: workspaceState.errorMessage.length > 0 ? workspaceState.errorMessage : "请确认设备在线并重试。"
            actionLabel: "重试"
            action: () => workspaceState.retry()
        }
    }
    Component {
        id: readyPage
        CodeWorkspaceLayouts { host: panel }
    }
}
