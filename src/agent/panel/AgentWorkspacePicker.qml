import QtQuick
import OrvexDeck

// "选择设备工作目录": browses the folders of the robot user's home over the session and
// closes with true on "使用此目录" (the model's listing is the choice) or false. Every
// action waits while a folder is being read; a failed read keeps the last listing.
OrvexDialog {
    id: dialog

    property AgentWorkspacePickerModel model: null
    readonly property bool _loading: model !== null && model.loading

    objectName: "agent-workspace-picker"
    titleText: "选择设备工作目录"
    maxWidth: 660

    body: Component {
        Item {
            id: bodyBox
            width: 616
            implicitHeight: 470
            height: 470

        Column {
            width: parent.width
            spacing: 0

            Row {
                id: pathRow
                width: parent.width
                spacing: 0
                OrvexIconButton {
                    objectName: "agent-workspace-home"
                    icon: 0xE0F5 // home
                    tooltip: "用户目录"
                    onPressed: dialog.model.canGoHome ? () => dialog.model.goHome() : null
                }
                OrvexIconButton {
                    objectName: "agent-workspace-parent"
                    icon: 0xE04A // arrow-up
                    tooltip: "上一级"
                    onPressed: dialog.model.canGoUp ? () => dialog.model.goUp() : null
                }
                Item { width: 4; height: 1 }
                OrvexTextField {
                    width: pathRow.width - 68
                    inputKey: "agent-workspace-path"
                    hintText: dialog.model.pathHint
                    enabled: !dialog._loading
                    controller: dialog.model.pathField
                    onSubmitted: () => dialog.model.openTyped()
                    suffix: Component {
                        OrvexIconButton {
                            objectName: "agent-workspace-open-typed"
                            size: 28
                            icon: 0xE247 // folder-open
                            iconSize: 17
                            tooltip: "打开目录"
                            onPressed: dialog._loading ? null : () => dialog.model.openTyped()
                        }
                    }
                }
            }

            Item { width: 1; height: dialog.model.error.length > 0 ? 8 : 0 }
            Text {
                objectName: "agent-workspace-error"
                visible: dialog.model.error.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.model.error
                font.pixelSize: 12
                color: OrvexTheme.palette.danger
            }
            Item { width: 1; height: 10 }

            Rectangle {
                id: area
                width: parent.width
                height: bodyBox.height - y - footer.height - 10
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: OrvexTheme.palette.border
                clip: true

                OrvexSpinner {
                    anchors.centerIn: parent
                    visible: dialog._loading && !dialog.model.hasListing
                    size: 22
                    strokeWidth: 2
                }
                Text {
                    objectName: "agent-workspace-unreadable"
                    anchors.centerIn: parent
                    visible: !dialog._loading && !dialog.model.hasListing
                    text: "无法读取设备目录。"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textTertiary
                }
                Text {
                    objectName: "agent-workspace-no-folders"
                    anchors.centerIn: parent
                    visible: dialog.model.hasListing && dialog.model.directories.length === 0
                    text: "当前目录没有子文件夹。"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textTertiary
                }
                ListView {
                    objectName: "agent-workspace-folders"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: dialog.model.hasListing
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: dialog.model.directories
                    delegate: Item {
                        id: folder
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        height: 48
                        Rectangle {
                            visible: folder.index > 0
                            width: parent.width
                            height: 1
                            color: Qt.rgba(OrvexTheme.palette.border.r, OrvexTheme.palette.border.g,
                                           OrvexTheme.palette.border.b, 0.7)
                        }
                        OrvexListRow {
                            objectName: "agent-workspace-directory-" + folder.modelData.path
                            anchors.fill: parent
                            onTap: dialog._loading ? null : () => dialog.model.open(folder.modelData.path)
                            leading: Component {
                                Text {
                                    text: OrvexIcons.glyph(0xE0D7) // folder
                                    font.family: OrvexIcons.family
                                    font.pixelSize: 18
                                    color: OrvexTheme.palette.textSecondary
                                }
                            }
                            title: Component {
                                Text {
                                    text: folder.modelData.name
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 13
                                    color: OrvexTheme.palette.textPrimary
                                }
                            }
                            subtitle: Component {
                                Text {
                                    text: folder.modelData.path
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 11
                                    color: OrvexTheme.palette.textTertiary
                                }
                            }
                            trailing: Component {
                                Text {
                                    text: OrvexIcons.glyph(0xE06F) // chevron-right
                                    font.family: OrvexIcons.family
                                    font.pixelSize: 18
                                    color: OrvexTheme.palette.textTertiary
                                }
                            }
                        }
                    }
                }
            }

            Item { width: 1; height: 10 }
            Text {
                id: footer
                objectName: "agent-workspace-shown-path"
                width: parent.width
                text: dialog.model.shownPath
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(11.5, Font.Normal).font
                color: OrvexTheme.palette.textTertiary
            }
        }
        }
    }

    actions: [
        OrvexDialogAction {
            objectName: "agent-workspace-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: dialog._loading ? null : () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: "agent-workspace-use-current"
            label: "使用此目录"
            role: OrvexActionRole.Primary
            onPressed: dialog.model.canUse ? () => OrvexModalRoute.close(true) : null
        }
    ]
}
