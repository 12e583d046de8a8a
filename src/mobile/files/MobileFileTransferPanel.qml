import QtQuick
import OrvexDeck

// The file section: the device's folders over one SFTP channel. While the channel opens
// a spinner, after a failure the message and "重试", then the browser: the path toolbar
// (up, path, refresh, new folder, upload), the running operation, the last message and
// the folder's entries (a folder opens, a file downloads).
Item {
    id: panel

    property bool isIOS: false
    property MobileDeviceWorkspace workspace: null

    readonly property MobileFileTransferController controller: workspace ? workspace.fileTransfer : null
    readonly property string stage: controller ? controller.stage : "connecting"
    readonly property bool idle: controller !== null && !controller.loading && !controller.busy
    readonly property color secondaryText: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    readonly property color labelColor: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property color errorColor: isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
    readonly property color successColor: isIOS ? MobileTheme.ios.systemGreen : "#248A3D"

    objectName: "mobile-file-transfer-panel"

    onControllerChanged: if (controller) controller.start()
    Component.onCompleted: if (controller) controller.start()

    function promptCreateDirectory() {
        const create = name => {
            const trimmed = typeof name === "string" ? name.trim() : ""
            if (trimmed.length > 0 && panel.controller)
                panel.controller.createDirectory(trimmed)
        }
        if (isIOS)
            MobileDialogs.showTextPrompt(panel, "新建文件夹", "文件夹名称", "创建").whenFinished(create)
        else
            OrvexModalHost.showOrvexTextPrompt({ title: "新建文件夹", hint: "文件夹名称", confirmLabel: "创建" })
                .whenFinished(create)
    }

    OrvexFadePageSwitcher {
        anchors.fill: parent
        duration: OrvexPageMotion.animationsDisabled ? 0 : 250
        maintainState: false
        pageKey: panel.stage
        page: panel.stage === "ready" ? readyFace : statusFace
    }

    Component {
        id: statusFace
        MobileWorkspaceStatus {
            objectName: "mobile-file-transfer-status"
            isIOS: panel.isIOS
            busy: panel.stage === "connecting"
            icon: 0xE0D7 // folder
            iconSize: 30
            textGap: 14
            textSize: 14
            text: busy ? "正在打开文件传输…"
                       : (panel.controller && panel.controller.message.length > 0 ? panel.controller.message : "文件传输连接失败。")
            onRetry: busy || !panel.controller ? null : () => panel.controller.retry()
        }
    }

    Component {
        id: readyFace
        Item {
            objectName: "mobile-file-transfer"

            Column {
                id: top
                width: parent.width
                spacing: 10

                // The path toolbar.
                Rectangle {
                    width: parent.width
                    height: 48
                    radius: 12
                    color: panel.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surfaceContainerLow
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 4
                        anchors.rightMargin: 4
                        ToolbarAction {
                            objectName: "mobile-file-up"
                            label: "上一级"
                            icon: 0xE04A // arrow-up
                            onPressed: panel.idle && panel.controller.canGoUp ? () => panel.controller.goUp() : null
                        }
                        Text {
                            objectName: "mobile-file-path"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 4 * 40
                            text: panel.controller ? panel.controller.currentPath : ""
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: panel.labelColor
                        }
                        ToolbarAction {
                            objectName: "mobile-file-refresh"
                            label: "刷新"
                            icon: 0xE145 // refresh-cw
                            onPressed: panel.idle ? () => panel.controller.refresh() : null
                        }
                        ToolbarAction {
                            objectName: "mobile-file-new-folder"
                            label: "新建文件夹"
                            icon: 0xE0D9 // folder-plus
                            onPressed: panel.idle ? () => panel.promptCreateDirectory() : null
                        }
                        ToolbarAction {
                            objectName: "mobile-file-upload"
                            label: "上传文件"
                            icon: 0xE19E // upload
                            onPressed: panel.idle ? () => panel.controller.upload() : null
                        }
                    }
                }

                // The running operation.
                Column {
                    objectName: "mobile-file-progress"
                    visible: panel.controller !== null && panel.controller.busy
                    width: parent.width
                    spacing: 6
                    Text {
                        width: parent.width
                        text: panel.controller && panel.controller.operationLabel.length > 0 ? panel.controller.operationLabel
                                                                                            : "正在处理文件…"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: panel.labelColor
                    }
                    Rectangle {
                        id: track
                        width: parent.width
                        height: 3
                        radius: 1.5
                        clip: true
                        color: panel.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.scheme.surfaceVariant
                        readonly property real fraction: panel.controller ? panel.controller.progress : -1
                        Rectangle {
                            height: parent.height
                            radius: 1.5
                            color: "#F89232"
                            width: track.fraction >= 0 ? parent.width * track.fraction : parent.width * 0.3
                            SequentialAnimation on x {
                                running: track.fraction < 0 && track.visible
                                loops: Animation.Infinite
                                NumberAnimation { from: -track.width * 0.3; to: track.width; duration: 1200 }
                            }
                        }
                    }
                }

                // The last message.
                Rectangle {
                    objectName: "mobile-file-message"
                    visible: panel.controller !== null && panel.controller.message.length > 0
                    width: parent.width
                    height: messageRow.implicitHeight + 16
                    radius: 10
                    readonly property color tone: panel.controller && panel.controller.messageIsError ? panel.errorColor
                                                                                                      : panel.successColor
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                    Row {
                        id: messageRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20
                        spacing: 8
                        Text {
                            font.family: OrvexIcons.family
                            font.pixelSize: 17
                            text: OrvexIcons.glyph(panel.controller && panel.controller.messageIsError ? 0xE193 : 0xE226)
                            color: parent.parent.tone
                        }
                        Text {
                            objectName: "mobile-file-message-text"
                            width: parent.width - 17 - 8 - 36 - 8
                            anchors.verticalCenter: parent.verticalCenter
                            wrapMode: Text.Wrap
                            text: panel.controller ? panel.controller.message : ""
                            font.pointSize: 12.5 * 0.75 // 12.5 pixels
                            color: parent.parent.tone
                        }
                        OrvexTapTarget {
                            objectName: "mobile-file-message-close"
                            width: 36
                            height: 28
                            semanticLabel: "关闭"
                            onTap: () => panel.controller.clearMessage()
                            Text {
                                anchors.centerIn: parent
                                font.family: OrvexIcons.family
                                font.pixelSize: 15
                                text: OrvexIcons.glyph(0xE1B2) // x
                                color: panel.secondaryText
                            }
                        }
                    }
                }
            }

            // The folder's entries.
            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: top.bottom
                anchors.topMargin: 10
                anchors.bottom: parent.bottom

                MobileActivityIndicator {
                    anchors.centerIn: parent
                    visible: panel.controller !== null && panel.controller.loading && list.count === 0
                    isIOS: panel.isIOS
                }
                Text {
                    anchors.centerIn: parent
                    visible: panel.controller !== null && !panel.controller.loading && list.count === 0
                    text: "此文件夹为空"
                    font.pixelSize: 14
                    color: panel.secondaryText
                }
                ListView {
                    id: list
                    objectName: "mobile-file-list"
                    anchors.fill: parent
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: panel.controller ? panel.controller.entries : []
                    delegate: OrvexTapTarget {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "mobile-file-entry-" + modelData.name
                        width: ListView.view.width
                        height: 60
                        pressedScale: 1
                        borderRadius: 0
                        semanticLabel: modelData.name
                        onTap: panel.idle ? () => {
                            if (row.modelData.isDirectory)
                                panel.controller.enter(row.modelData.name)
                            else
                                panel.controller.download(row.modelData.name)
                        } : null
                        opacity: panel.idle ? 1 : 0.55

                        Rectangle {
                            anchors.fill: parent
                            color: panel.isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.scheme.surfaceVariant
                            opacity: row.pressed ? 0.6 : 0
                        }
                        Item {
                            id: iconBox
                            width: 42
                            height: parent.height
                            Text {
                                anchors.centerIn: parent
                                font.family: OrvexIcons.family
                                font.pixelSize: 25
                                text: OrvexIcons.glyph(row.modelData.isDirectory ? 0xE0D7 : 0xE0CC) // folder, file-text
                                color: row.modelData.isDirectory ? "#5E9CFF" : panel.secondaryText
                            }
                        }
                        Column {
                            anchors.left: iconBox.right
                            anchors.leftMargin: 12
                            anchors.right: trailingIcon.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Text {
                                width: parent.width
                                text: row.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                color: panel.labelColor
                            }
                            Text {
                                width: parent.width
                                text: row.modelData.detail
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 12
                                color: panel.secondaryText
                            }
                        }
                        Text {
                            id: trailingIcon
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: OrvexIcons.family
                            font.pixelSize: 17
                            text: OrvexIcons.glyph(row.modelData.isDirectory ? 0xE06F : 0xE0B2) // chevron-right, download
                            color: panel.secondaryText
                        }
                        Rectangle {
                            visible: row.index < list.count - 1
                            anchors.left: parent.left
                            anchors.leftMargin: 54
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 1
                            color: panel.isIOS ? MobileTheme.ios.separator : MobileTheme.material.scheme.outlineVariant
                        }
                    }
                }
            }
        }
    }

    // A tool of the path toolbar: an icon button of at least 36 by 36 with its label as
    // tooltip and accessible name; without `onPressed` it is faint and disabled.
    component ToolbarAction: OrvexTapTarget {
        id: action
        property string label
        property int icon
        property var onPressed: null
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: 40
        height: 40
        borderRadius: 10
        semanticLabel: label
        pointerExitCancelsPress: true
        onTap: onPressed
        Text {
            anchors.centerIn: parent
            font.family: OrvexIcons.family
            font.pixelSize: panel.isIOS ? 19 : 20
            text: OrvexIcons.glyph(action.icon)
            color: panel.labelColor
            opacity: action.enabled ? (action.pressed ? 0.5 : 1) : 0.3
        }
    }
}
