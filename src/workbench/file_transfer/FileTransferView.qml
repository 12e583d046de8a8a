import QtQuick
import OrvexDeck

// The "文件传输" screen: this computer on the left, the device on the right, the
// queue below. It keeps nothing of its own: everything shown comes from the session,
// which it starts when made (only a session's first start does anything) and never
// stops or disposes.
Item {
    id: view

    // A FileTransferSession; anything else shows an inert screen.
    property var session: null

    readonly property bool live: session !== null && session !== undefined && typeof session.sendToRemote === "function"
    readonly property int remoteStage: live ? session.remoteStage : RemoteStage.Connecting
    readonly property bool remoteReady: remoteStage === RemoteStage.Ready
    readonly property var colors: OrvexTheme.palette
    // The colour that marks the device's side.
    readonly property color remoteColor: OrvexTheme.dark ? "#64B5F6" : "#1E7BD6"
    readonly property color remoteTint: Qt.rgba(remoteColor.r, remoteColor.g, remoteColor.b, 0.14)
    readonly property color neutralTint: colors.fillStrong

    objectName: "file-transfer-view"

    function font(size, weight) { return OrvexTextStyles.style(size, weight === undefined ? Font.Normal : weight, 0).font }

    function promptMkdir(create) {
        const route = OrvexModalHost.showOrvexTextPrompt({ title: "新建文件夹", hint: "文件夹名称", confirmLabel: "创建" })
        route.whenFinished(name => {
            if (name !== undefined && name !== null && view.live)
                create(name)
        })
    }

    function startSession() {
        if (live)
            session.start()
    }

    onSessionChanged: startSession()
    Component.onCompleted: startSession()

    // ---- header -------------------------------------------------------------------
    Item {
        id: header
        objectName: "file-transfer-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40

        // Each side has half of what the send buttons leave; a long name gives way
        // (elided) before its badge does.
        readonly property real endpointWidth: Math.max(0, (width - sendButtons.width) / 2 - 16)

        Item {
            id: localEndpoint
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: header.endpointWidth
            height: parent.height
            Text {
                id: localName
                objectName: "file-transfer-local-name"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, localEndpoint.width - localBadge.width - 8))
                text: view.live ? view.session.localName : ""
                font: view.font(16, Font.DemiBold)
                color: view.colors.textPrimary
                elide: Text.ElideRight
            }
            Badge {
                id: localBadge
                anchors.left: localName.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "本机"
                size: 12
            }
        }

        Row {
            id: sendButtons
            anchors.centerIn: parent
            spacing: 10
            SendButton {
                objectName: "file-transfer-upload"
                iconAfter: true
                glyph: 0xE049 // arrow-right
                onSend: view.remoteReady && view.session.localSelectionCount > 0 ? () => view.session.sendToRemote() : null
            }
            SendButton {
                objectName: "file-transfer-download"
                iconAfter: false
                glyph: 0xE048 // arrow-left
                onSend: view.remoteReady && view.session.remoteSelectionCount > 0 ? () => view.session.sendToLocal() : null
            }
        }

        Item {
            id: remoteEndpoint
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: header.endpointWidth
            height: parent.height
            Badge {
                id: remoteBadge
                anchors.right: remoteName.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "远端"
                size: 12
                remote: true
            }
            Text {
                id: remoteName
                objectName: "file-transfer-remote-name"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, remoteEndpoint.width - remoteBadge.width - 8))
                text: !view.live ? "" : view.session.remoteHostName.length > 0 ? view.session.remoteHostName : view.session.host
                font: view.font(16, Font.DemiBold)
                color: view.colors.textPrimary
                elide: Text.ElideRight
            }
        }
    }

    // ---- panes --------------------------------------------------------------------
    readonly property real _bodyHeight: Math.max(0, height - header.height - 12 - 16)

    Item {
        id: panes
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.topMargin: 12
        height: view._bodyHeight * 3 / 5

        PaneCard {
            id: localPane
            objectName: "file-transfer-local-pane"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: (parent.width - 16) / 2
            onBack: view.live && view.session.localCanBack ? () => view.session.localBack() : null
            onUp: view.live && view.session.localCanUp ? () => view.session.localUp() : null
            onRefresh: view.live ? () => view.session.refreshLocal() : null
            onNewFolder: view.live ? () => view.promptMkdir(name => view.session.localMkdir(name)) : null
            busy: view.live && view.session.localLoading
            path: view.live ? view.session.localCwd : ""

            FileList {
                anchors.fill: parent
                listModel: view.live ? view.session.localEntries : null
                error: view.live ? view.session.localError : ""
                onEnter: name => view.session.enterLocal(name)
                onToggle: name => view.session.toggleLocal(name)
            }
        }

        PaneCard {
            id: remotePane
            objectName: "file-transfer-remote-pane"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: (parent.width - 16) / 2
            onBack: view.remoteReady && view.session.remoteCanBack ? () => view.session.remoteBack() : null
            onUp: view.remoteReady && view.session.remoteCanUp ? () => view.session.remoteUp() : null
            onRefresh: view.remoteReady ? () => view.session.refreshRemote() : null
            onNewFolder: view.remoteReady ? () => view.promptMkdir(name => view.session.remoteMkdir(name)) : null
            busy: view.live && view.session.remoteBusy
            path: view.remoteReady ? view.session.remoteFolder : ""

            FileList {
                anchors.fill: parent
                visible: view.remoteReady
                listModel: view.remoteReady ? view.session.remoteEntries : null
                error: view.live ? view.session.remoteOperationError : ""
                onEnter: name => view.session.enterRemote(name)
                onToggle: name => view.session.toggleRemote(name)
            }
            PaneStatus {
                objectName: "file-transfer-remote-status"
                anchors.fill: parent
                visible: !view.remoteReady
                busy: view.remoteStage === RemoteStage.Connecting
                message: {
                    if (!view.live)
                        return ""
                    if (view.remoteStage === RemoteStage.Connecting)
                        return "正在连接 " + view.session.host + "…"
                    return view.session.remoteError.length > 0 ? view.session.remoteError : "连接失败。"
                }
                onRetry: view.live && view.remoteStage === RemoteStage.Failed ? () => view.session.retryRemote() : null
            }
        }
    }

    // ---- queue --------------------------------------------------------------------
    Rectangle {
        id: queue
        objectName: "file-transfer-queue"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: panes.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        radius: 12
        color: view.colors.surface
        border.color: view.colors.border
        border.width: 1

        readonly property bool hasTasks: view.live && view.session.taskCount > 0

        Item {
            id: queueTitle
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            height: 48
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    text: "传输列表"
                    font: view.font(15, Font.DemiBold)
                    color: view.colors.textPrimary
                }
                Text {
                    objectName: "file-transfer-done-count"
                    text: "已传输 " + (view.live ? view.session.doneCount : 0) + " 个文件"
                    font: view.font(12.5)
                    color: view.colors.textTertiary
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                QueueAction {
                    objectName: "file-transfer-start-all"
                    glyph: 0xE13C // play
                    label: "全部开始"
                    onAct: queue.hasTasks ? () => view.session.startAll() : null
                }
                QueueAction {
                    objectName: "file-transfer-pause-all"
                    glyph: 0xE167 // square
                    label: "全部暂停"
                    onAct: queue.hasTasks ? () => view.session.pauseAll() : null
                }
                QueueAction {
                    objectName: "file-transfer-cancel-all"
                    glyph: 0xE084 // circle-x
                    label: "全部取消"
                    onAct: queue.hasTasks ? () => view.session.cancelAll() : null
                }
                QueueAction {
                    objectName: "file-transfer-clear-finished"
                    glyph: 0xE18E // trash-2
                    label: "清除完结任务"
                    onAct: view.live && view.session.hasFinishedTasks ? () => view.session.clearFinished() : null
                }
            }
        }
        Divider { id: queueTopDivider; anchors.top: queueTitle.bottom }
        Item {
            id: queueHeader
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: queueTopDivider.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            height: 30
            QueueColumns {
                anchors.fill: parent
                cells: ["名称", "状态", "大小", "发送路径", "接收路径", "操作"]
            }
        }
        Divider { id: queueHeaderDivider; anchors.top: queueHeader.bottom }
        ListView {
            id: taskList
            objectName: "file-transfer-task-list"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: queueHeaderDivider.bottom
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            clip: true
            visible: queue.hasTasks
            model: view.live ? view.session.taskList : null
            boundsBehavior: Flickable.StopAtBounds
            delegate: TaskRow {
                width: taskList.width
            }
        }
        Text {
            anchors.centerIn: taskList
            visible: !queue.hasTasks
            text: "暂无传输任务"
            font: view.font(12.5)
            color: view.colors.textTertiary
        }
    }

    // ---- building blocks ----------------------------------------------------------

    component Divider: Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: view.colors.separator
    }

    component Glyph: Text {
        property int code: 0
        property real size: 15
        font.family: OrvexIcons.family
        font.pixelSize: size
        text: OrvexIcons.glyph(code)
    }

    component Badge: Rectangle {
        id: badge
        property alias text: badgeText.text
        property real size: 12
        property bool remote: false
        objectName: remote ? "file-transfer-remote-badge" : "file-transfer-local-badge"
        width: badgeText.implicitWidth + 12
        height: badgeText.implicitHeight + 4
        radius: 5
        color: remote ? view.remoteTint : view.neutralTint
        Text {
            id: badgeText
            anchors.centerIn: parent
            font: view.font(badge.size, Font.DemiBold)
            color: badge.remote ? view.remoteColor : view.colors.textSecondary
        }
    }

    component SendButton: OrvexTapTarget {
        id: send
        property var onSend: null
        property int glyph: 0
        property bool iconAfter: true
        readonly property bool available: typeof onSend === "function"
        readonly property int fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)
        readonly property color foreground: available ? view.colors.onAccent : view.colors.textTertiary
        onTap: available ? onSend : null
        semanticLabel: "发送"
        borderRadius: 17
        pointerExitCancelsPress: true
        width: sendRow.implicitWidth + 32
        height: 34
        Rectangle {
            anchors.fill: parent
            radius: 17
            color: !send.available ? view.colors.fill
                 : send.hovered ? Qt.rgba(view.colors.accent.r, view.colors.accent.g, view.colors.accent.b, 0.9)
                 : view.colors.accent
            border.width: send.available ? 0 : 1
            border.color: view.colors.border
            Behavior on color { ColorAnimation { duration: send.fadeMs } }
        }
        Row {
            id: sendRow
            anchors.centerIn: parent
            spacing: 6
            layoutDirection: send.iconAfter ? Qt.LeftToRight : Qt.RightToLeft
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "发送"
                font: view.font(13.5, Font.DemiBold)
                color: send.foreground
                Behavior on color { ColorAnimation { duration: send.fadeMs } }
            }
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                code: send.glyph
                size: 16
                color: send.foreground
            }
        }
    }

    component IconBtn: OrvexTapTarget {
        id: iconBtn
        property var onAct: null
        property int glyph: 0
        property string tooltip
        readonly property bool available: typeof onAct === "function"
        onTap: available ? onAct : null
        semanticLabel: tooltip
        borderRadius: 7
        pointerExitCancelsPress: true
        width: 30
        height: 30
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: iconBtn.available && iconBtn.hovered ? view.colors.fill : "transparent"
            border.color: view.colors.border
            border.width: 1
        }
        Glyph {
            anchors.centerIn: parent
            code: iconBtn.glyph
            size: 15
            color: iconBtn.available ? view.colors.textSecondary : Qt.rgba(view.colors.textTertiary.r,
                    view.colors.textTertiary.g, view.colors.textTertiary.b, 0.5)
        }
        OrvexToolTip {
            shown: iconBtn.available && iconBtn.hovered
            text: iconBtn.tooltip
        }
    }

    component PaneCard: Rectangle {
        id: card
        property var onBack: null
        property var onUp: null
        property var onRefresh: null
        property var onNewFolder: null
        property bool busy: false
        property string path
        default property alias body: bodyBox.data

        radius: 12
        color: view.colors.surface
        border.color: view.colors.border
        border.width: 1

        Row {
            id: toolbar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            height: 30
            spacing: 6
            IconBtn { objectName: "pane-back"; glyph: 0xE048; tooltip: "后退"; onAct: card.onBack }
            IconBtn { objectName: "pane-up"; glyph: 0xE04A; tooltip: "上一级"; onAct: card.onUp }
            IconBtn { objectName: "pane-refresh"; glyph: 0xE145; tooltip: "刷新"; onAct: card.onRefresh }
            IconBtn { objectName: "pane-new-folder"; glyph: 0xE0D7; tooltip: "新建文件夹"; onAct: card.onNewFolder }
            Rectangle {
                objectName: "pane-path"
                width: toolbar.width - 4 * (30 + 6) - 14 - 6
                height: 30
                radius: 7
                color: view.colors.fill
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    text: card.path
                    font.family: "Menlo"
                    font.pixelSize: 12
                    color: view.colors.textSecondary
                    elide: Text.ElideMiddle
                }
            }
            Item {
                width: 14
                height: 30
                OrvexSpinner {
                    anchors.centerIn: parent
                    visible: card.busy
                    size: 14
                }
            }
        }
        Rectangle {
            id: toolbarDivider
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: toolbar.bottom
            anchors.topMargin: 10
            height: 1
            color: view.colors.separator
        }
        Item {
            id: bodyBox
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: toolbarDivider.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 6
            clip: true
        }
    }

    component PaneStatus: Item {
        id: paneStatus
        property bool busy: false
        property string message
        property var onRetry: null
        Column {
            anchors.centerIn: parent
            width: Math.min(320, parent.width - 24)
            spacing: 12
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                OrvexSpinner { anchors.centerIn: parent; visible: paneStatus.busy; size: 20 }
                Glyph {
                    anchors.centerIn: parent
                    visible: !paneStatus.busy
                    code: 0xE077 // circle-alert
                    size: 24
                    color: view.colors.textTertiary
                }
            }
            Text {
                objectName: "pane-status-message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: paneStatus.message
                font: view.font(13)
                lineHeight: 1.4
                color: view.colors.textSecondary
            }
            WorkbenchPillButton {
                objectName: "pane-status-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: typeof paneStatus.onRetry === "function"
                label: "重试"
                variant: WorkbenchPillVariant.Primary
                onPressed: paneStatus.onRetry
            }
        }
    }

    // Width shares of the file columns after the 26-pixel check column.
    component FileColumns: Item {
        id: columns
        property var cells: []
        property int alignSize: Text.AlignRight
        readonly property real unit: (width - 26) / 12
        Row {
            anchors.fill: parent
            Item { width: 26; height: parent.height }
            Repeater {
                model: columns.cells
                Text {
                    required property int index
                    required property string modelData
                    width: columns.unit * [5, 3, 2, 2][index]
                    height: columns.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: index === 3 ? Text.AlignRight : Text.AlignLeft
                    text: modelData
                    font: view.font(12)
                    color: view.colors.textTertiary
                    elide: Text.ElideRight
                }
            }
        }
    }

    component FileList: Item {
        id: fileList
        property var listModel: null
        property string error
        property var onEnter: null
        property var onToggle: null
        readonly property int count: listModel ? list.count : 0

        FileColumns {
            id: fileHeader
            anchors.left: parent.left
            anchors.right: parent.right
            height: 26
            cells: ["名称", "修改日期", "类型", "大小"]
        }
        Rectangle {
            id: fileHeaderDivider
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: fileHeader.bottom
            height: 1
            color: view.colors.separator
        }
        ListView {
            id: list
            objectName: "file-list"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: fileHeaderDivider.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            clip: true
            model: fileList.listModel
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            delegate: FileRow {
                width: list.width
                onEnter: fileList.onEnter
                onToggle: fileList.onToggle
            }
        }
        Text {
            objectName: "file-list-empty"
            anchors.centerIn: list
            visible: list.count === 0
            text: fileList.error.length > 0 ? fileList.error : "空文件夹"
            font: view.font(12.5)
            color: fileList.error.length > 0 ? view.colors.danger : view.colors.textTertiary
        }
    }

    component FileRow: OrvexTapTarget {
        id: row
        required property string name
        required property bool isDirectory
        required property string sizeText
        required property string typeText
        required property string dateText
        required property bool selected
        property var onEnter: null
        property var onToggle: null
        readonly property real unit: (width - 26) / 12

        objectName: "file-row"
        height: 36
        borderRadius: 8
        pressedScale: 1
        semanticLabel: name
        onTap: () => {
            if (row.isDirectory)
                row.onEnter(row.name)
            else
                row.onToggle(row.name)
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: row.selected ? view.colors.accentSoft : row.hovered ? view.colors.fill : "transparent"
        }
        Row {
            anchors.fill: parent
            Item {
                width: 26
                height: parent.height
                Check {
                    anchors.centerIn: parent
                    visible: !row.isDirectory
                    ticked: row.selected
                }
            }
            Row {
                width: row.unit * 5
                height: parent.height
                spacing: 8
                Glyph {
                    anchors.verticalCenter: parent.verticalCenter
                    code: row.isDirectory ? 0xE0D7 : 0xE0CC // folder, file-text
                    size: 16
                    color: row.isDirectory ? view.colors.accent : view.colors.textTertiary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24 - 8
                    text: row.name
                    font: view.font(13)
                    color: view.colors.textPrimary
                    elide: Text.ElideRight
                }
            }
            Cell { width: row.unit * 3; text: row.dateText }
            Cell { width: row.unit * 2; text: row.typeText }
            Cell { width: row.unit * 2; text: row.sizeText; horizontalAlignment: Text.AlignRight }
        }
    }

    component Cell: Text {
        height: 36
        verticalAlignment: Text.AlignVCenter
        font: view.font(12)
        color: view.colors.textSecondary
        elide: Text.ElideRight
    }

    component Check: Rectangle {
        id: check
        property bool ticked: false
        readonly property int fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
        width: 18
        height: 18
        radius: 5
        color: ticked ? view.colors.accent : "transparent"
        border.width: ticked ? 0 : 1.5
        border.color: view.colors.border
        Behavior on color { ColorAnimation { duration: check.fadeMs } }
        Glyph {
            anchors.centerIn: parent
            code: 0xE06C // check
            size: 13
            color: view.colors.onAccent
            opacity: check.ticked ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: check.fadeMs } }
        }
    }

    component QueueAction: OrvexTapTarget {
        id: action
        property var onAct: null
        property int glyph: 0
        property string label
        readonly property bool available: typeof onAct === "function"
        readonly property color foreground: available ? view.colors.textSecondary : Qt.rgba(view.colors.textTertiary.r,
                view.colors.textTertiary.g, view.colors.textTertiary.b, 0.5)
        onTap: available ? onAct : null
        semanticLabel: label
        borderRadius: 15
        pointerExitCancelsPress: true
        width: actionRow.implicitWidth + 24
        height: 30
        Rectangle {
            anchors.fill: parent
            radius: 15
            color: action.available && action.hovered ? view.colors.fill : "transparent"
            border.color: view.colors.border
            border.width: 1
        }
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 6
            Glyph { anchors.verticalCenter: parent.verticalCenter; code: action.glyph; size: 15; color: action.foreground }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: action.label
                font: view.font(12.5)
                color: action.foreground
            }
        }
    }

    // Queue columns: name 4, status 3, size 2, send path 3, receive path 3, then 44 px.
    component QueueColumns: Item {
        id: qcols
        property var cells: []
        readonly property real unit: (width - 44) / 15
        Row {
            anchors.fill: parent
            Repeater {
                model: qcols.cells
                Text {
                    required property int index
                    required property string modelData
                    width: index === 5 ? 44 : qcols.unit * [4, 3, 2, 3, 3][index]
                    height: qcols.height
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font: view.font(12)
                    color: view.colors.textTertiary
                }
            }
        }
    }

    component PathCell: Row {
        id: pathCell
        property bool remote: false
        property string path
        spacing: 6
        Badge { anchors.verticalCenter: parent.verticalCenter; text: pathCell.remote ? "远端" : "本机"; size: 11; remote: pathCell.remote }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: pathCell.width - 40
            text: pathCell.path
            font: view.font(11.5)
            color: view.colors.textTertiary
            elide: Text.ElideMiddle
        }
    }

    component StatusLabel: Row {
        property int code: 0
        property string text
        property color color
        spacing: 6
        Glyph { anchors.verticalCenter: parent.verticalCenter; code: parent.code; size: 15; color: parent.color }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            font: view.font(12.5)
            color: parent.color
        }
    }

    component TaskRow: Item {
        id: task
        required property var taskId
        required property string name
        required property int direction
        required property int status
        required property real progress
        required property bool hasSize
        required property string sizeText
        required property string localPath
        required property string remotePath
        readonly property bool upload: direction === TransferDirection.Upload
        readonly property real unit: (width - 44) / 15

        objectName: "task-row"
        height: 42
        Row {
            anchors.fill: parent
            Row {
                width: task.unit * 4
                height: parent.height
                spacing: 8
                Glyph { anchors.verticalCenter: parent.verticalCenter; code: 0xE0CC; size: 15; color: view.colors.textTertiary }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 23 - 8
                    text: task.name
                    font: view.font(12.5)
                    color: view.colors.textPrimary
                    elide: Text.ElideRight
                }
            }
            Item {
                objectName: "task-status"
                width: task.unit * 3
                height: parent.height
                readonly property var look: {
                    switch (task.status) {
                    case TransferStatus.Queued: return { code: 0xE087, text: "排队中", color: view.colors.textTertiary }
                    case TransferStatus.Done: return { code: 0xE226, text: task.upload ? "已发送" : "已接收", color: view.remoteColor }
                    case TransferStatus.Failed: return { code: 0xE077, text: "失败", color: view.colors.danger }
                    case TransferStatus.Canceled: return { code: 0xE084, text: "已取消", color: view.colors.textTertiary }
                    case TransferStatus.Paused: return { code: 0xE167, text: "已暂停", color: view.colors.textTertiary }
                    default: return null
                    }
                }
                StatusLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.look !== null
                    code: parent.look ? parent.look.code : 0
                    text: parent.look ? parent.look.text : ""
                    color: parent.look ? parent.look.color : "transparent"
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: task.status === TransferStatus.Running
                    spacing: 8
                    OrvexProgressBar {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(40, task.unit * 3 - 56)
                        height: 5
                        color: view.colors.accent
                        semanticLabel: "进度"
                        value: task.hasSize ? task.progress : null
                    }
                    Text {
                        objectName: "task-percent"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Math.round(task.progress * 100) + "%"
                        font: view.font(11.5)
                        color: view.colors.textSecondary
                    }
                }
            }
            Text {
                width: task.unit * 2
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: task.sizeText
                font: view.font(12)
                color: view.colors.textTertiary
            }
            PathCell {
                width: task.unit * 3
                anchors.verticalCenter: parent.verticalCenter
                remote: !task.upload
                path: task.upload ? task.localPath : task.remotePath
            }
            PathCell {
                width: task.unit * 3
                anchors.verticalCenter: parent.verticalCenter
                remote: task.upload
                path: task.upload ? task.remotePath : task.localPath
            }
            Item {
                width: 44
                height: parent.height
                IconBtn {
                    objectName: task.status === TransferStatus.Running ? "task-cancel" : "task-remove"
                    anchors.centerIn: parent
                    glyph: 0xE1B2 // x
                    tooltip: task.status === TransferStatus.Running ? "取消" : "移除"
                    onAct: task.status === TransferStatus.Running ? () => view.session.cancelTask(task.taskId)
                                                                  : () => view.session.removeTask(task.taskId)
                }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: view.colors.separator
        }
    }
}
