import QtQuick
import OrvexDeck

// The device workbench's "远程连接" panel: switches between the SSH terminal, the remote
// desktop and the file transfer of the device. A segment's view is built only once the
// segment has been chosen, so the desktop and the transfer start their sessions when
// first visited; switching away drops the view, never the session (the workbench owns
// the sessions), and coming back builds a new view over the same session.
WorkbenchPanel {
    id: panel

    // 0 terminal, 1 remote desktop, 2 file transfer.
    property int selectedIndex: 0
    // Indices chosen so far; never shrinks.
    property var visited: [0]

    readonly property var segments: [
        { label: "SSH 终端", icon: 0xE20A },  // square-terminal
        { label: "远程桌面", icon: 0xE11D },  // monitor
        { label: "文件传输", icon: 0xE4C9 }   // folder-sync
    ]

    function select(index) {
        if (index === selectedIndex)
            return
        if (visited.indexOf(index) < 0)
            visited = visited.concat([index])
        selectedIndex = index
    }

    function isVisited(index) { return visited.indexOf(index) >= 0 }

    objectName: "remote-connection-panel"
    title: "远程连接"
    trailing: Component {
        WorkbenchSegmentedSlider {
            objectName: "remote-connection-segments"
            segments: panel.segments
            selectedIndex: panel.selectedIndex
            segmentWidth: 116
            onChanged: index => panel.select(index)
        }
    }

    OrvexFadeIndexedStack {
        id: stack
        objectName: "remote-connection-stack"
        anchors.fill: parent
        index: panel.selectedIndex
        duration: 250
        fit: OrvexFadeIndexedStack.Expand
        maintainState: false
        pages: [
            terminalSegment,
            panel.isVisited(1) ? desktopSegment : unvisited,
            panel.isVisited(2) ? transferSegment : unvisited
        ]
    }

    Component { id: unvisited; Item { width: 0; height: 0 } }

    Component {
        id: terminalSegment
        SshTerminalView {
            session: WorkbenchSessionScope.terminal
        }
    }

    // The remote desktop and the file transfer live in feature folders of their own; their
    // views are loaded by name beside this one in the module (the module keeps no folders),
    // so the panel takes any session object the scope holds.
    Component {
        id: desktopSegment
        SegmentView {
            objectName: "remote-connection-desktop"
            file: "RemoteDesktopBody.qml"
            session: WorkbenchSessionScope.remoteDesktop
        }
    }

    Component {
        id: transferSegment
        SegmentView {
            objectName: "remote-connection-transfer"
            file: "FileTransferView.qml"
            session: WorkbenchSessionScope.fileTransfer
        }
    }

    component SegmentView: Loader {
        required property string file
        required property QtObject session
        Component.onCompleted: setSource(Qt.resolvedUrl(file), { session: session })
    }
}
