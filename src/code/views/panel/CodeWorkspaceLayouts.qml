import QtQuick
import QtQuick.Layouts
import OrvexDeck

// The ready workspace in one of three layouts: narrow under 760 px, otherwise the
// preferences' classic or vscode layout.
Item {
    id: layouts

    property Item host: null
    readonly property string mode: width < 760 ? "narrow" : host ? host.panelState.layoutMode : "classic"

    objectName: "code-layouts"

    Loader {
        anchors.fill: parent
        sourceComponent: layouts.mode === "narrow" ? narrowLayout
                       : layouts.mode === "vscode" ? vscodeLayout : classicLayout
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: OrvexTheme.palette.separator
    }
    component VerticalDivider: Rectangle {
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        color: OrvexTheme.palette.separator
    }
    // Clipped to rounded corners on the surface colour with a 1 px border.
    component WorkspaceFrame: Rectangle {
        radius: 8
        clip: true
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
    }
    // The editor column; a non-text document shows its preview in place of the text.
    component EditorArea: Item {
        id: area
        property Item host: null
        CodeWorkspaceEditor {
            id: editor
            anchors.fill: parent
            session: area.host ? area.host.session : null
            completionProvider: area.host ? area.host.completionProvider : null
            onDownload: (path, name) => area.host.actions.downloadPath(path, name)
            Component.onCompleted: area.host.editor = editor
            Component.onDestruction: { if (area.host && area.host.editor === editor) area.host.editor = null }
        }
        Loader {
            id: preview
            // Below the tab bar and above the status bar of the editor column.
            anchors.fill: parent
            anchors.topMargin: 37
            anchors.bottomMargin: 29
            readonly property string path: area.host ? area.host.panelState.activePath : ""
            readonly property string kind: area.host ? area.host.panelState.activeKind : ""
            active: path.length > 0 && kind !== "text" && kind.length > 0
            onActiveChanged: load()
            onPathChanged: load()
            Component.onCompleted: load()
            function load() {
                if (!active)
                    return
                setSource(Qt.resolvedUrl("CodeFilePreview.qml"), {
                    session: area.host.session, path: path, fileKind: kind,
                    downloadHandler: (remotePath, name) => area.host.actions.downloadPath(remotePath, name)
                })
            }
        }
    }
    component TerminalBox: Item {
        id: box
        property Item host: null
        CodeTerminalArea {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: 10
            terminals: box.host ? box.host.terminals : null
        }
    }

    Component {
        id: classicLayout
        WorkspaceFrame {
            objectName: "code-layout-classic"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 0
                CodeWorkspaceToolbar { Layout.fillWidth: true; Layout.preferredHeight: 42; host: layouts.host }
                Divider {}
                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0
                    CodeExplorer { Layout.preferredWidth: 232; Layout.fillHeight: true; host: layouts.host }
                    VerticalDivider {}
                    EditorArea { Layout.fillWidth: true; Layout.fillHeight: true; host: layouts.host }
                }
                Divider {}
                CodeTerminalToolbar {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 34
                    terminals: layouts.host.terminals
                    showToggle: true
                    expanded: layouts.host.terminalExpanded
                    onToggle: () => layouts.host.terminalExpanded = !layouts.host.terminalExpanded
                }
                Item {
                    id: terminalSlot
                    objectName: "code-terminal-area"
                    Layout.fillWidth: true
                    property real openHeight: layouts.host.terminalExpanded ? 210 : 0
                    Layout.preferredHeight: openHeight
                    clip: true
                    Behavior on openHeight {
                        NumberAnimation {
                            duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)
                            easing.type: Easing.OutCubic
                        }
                    }
                    // Not built while closed: a terminal connects once its view is first shown.
                    Loader {
                        width: parent.width
                        height: 210
                        active: layouts.host.terminalExpanded || terminalSlot.height > 0
                        sourceComponent: TerminalBox { host: layouts.host }
                    }
                }
            }
        }
    }

    Component {
        id: vscodeLayout
        WorkspaceFrame {
            objectName: "code-layout-vscode"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 0
                CodeWorkspaceToolbar { Layout.fillWidth: true; Layout.preferredHeight: 42; host: layouts.host }
                Divider {}
                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0
                    CodeExplorer { Layout.preferredWidth: 232; Layout.fillHeight: true; host: layouts.host }
                    VerticalDivider {}
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        spacing: 0
                        EditorArea { Layout.fillWidth: true; Layout.fillHeight: true; host: layouts.host }
                        Divider {}
                        CodeTerminalToolbar {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 34
                            terminals: layouts.host.terminals
                        }
                        TerminalBox {
                            objectName: "code-terminal-area"
                            host: layouts.host
                            Layout.fillWidth: true
                            Layout.preferredHeight: 210
                        }
                    }
                }
            }
        }
    }

    Component {
        id: narrowLayout
        Item {
            objectName: "code-layout-narrow"
            WorkbenchSegmentedSlider {
                id: segments
                objectName: "code-narrow-segments"
                segmentWidth: 84
                segments: [
                    { label: "文件", icon: 0xE247 },  // folder-open
                    { label: "编辑", icon: 0xE093 },  // code
                    { label: "终端", icon: 0xE181 }   // terminal
                ]
                selectedIndex: layouts.host.narrowSection
                onChanged: index => layouts.host.narrowSection = index
            }
            WorkspaceFrame {
                y: segments.height + 12
                width: parent.width
                height: parent.height - y
                OrvexFadeIndexedStack {
                    objectName: "code-narrow-stack"
                    anchors.fill: parent
                    anchors.margins: 1
                    index: layouts.host.narrowSection
                    duration: 250
                    fit: OrvexFadeIndexedStack.Expand
                    maintainState: false
                    pages: [narrowFiles, narrowEditor, narrowTerminal]
                }
            }
            Component {
                id: narrowFiles
                ColumnLayout {
                    spacing: 0
                    CodeWorkspaceToolbar { Layout.fillWidth: true; Layout.preferredHeight: 42; host: layouts.host }
                    Divider {}
                    CodeExplorer { Layout.fillWidth: true; Layout.fillHeight: true; host: layouts.host }
                }
            }
            Component { id: narrowEditor; EditorArea { host: layouts.host } }
            Component {
                id: narrowTerminal
                ColumnLayout {
                    spacing: 0
                    CodeTerminalToolbar { Layout.fillWidth: true; Layout.preferredHeight: 34; terminals: layouts.host.terminals }
                    Divider {}
                    CodeTerminalArea {
                        objectName: "code-terminal-area"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.margins: 10
                        terminals: layouts.host.terminals
                    }
                }
            }
        }
    }
}
