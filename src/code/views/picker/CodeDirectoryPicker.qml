import QtQuick
import QtQuick.Layouts
import OrvexDeck

// Chooses a folder of the device through the workspace: open() shows the dialog and
// returns its route, which finishes with the chosen folder's canonical path or none;
// `chosen(path)` is emitted on confirm as well. `canSelect(path)` (optional) refuses
// folders: while the folder shown is refused, confirm is disabled and
// `unavailableMessage` stands in place of `message`.
Item {
    id: picker

    property QtObject session: null
    property string initialPath
    property string title: "选择设备目录"
    property string confirmLabel: "使用此目录"
    property string message
    property var canSelect: null
    property string unavailableMessage

    signal chosen(string path)
    signal cancelled()

    visible: false

    function allows(path) {
        if (typeof canSelect !== "function")
            return true
        const answer = canSelect(path)
        return answer === undefined || answer === null || answer === true
    }

    function open() {
        const route = OrvexModalHost.showOrvexDialog(dialog, {})
        route.whenFinished(path => {
            if (typeof path === "string" && path.length > 0)
                picker.chosen(path)
            else
                picker.cancelled()
        })
        return route
    }

    Component {
        id: dialog
        OrvexDialog {
            id: card
            objectName: "code-directory-picker-dialog"
            titleText: picker.title
            maxWidth: 608

            readonly property CodeDirectoryPickerModel browser: CodeDirectoryPickerModel {
                session: picker.session
                initialPath: picker.initialPath
            }
            readonly property bool selectable: picker.allows(browser.currentPath)

            body: Component {
                ColumnLayout {
                    objectName: "code-directory-picker"
                    spacing: 10
                    readonly property CodeDirectoryPickerModel browser: card.browser

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        OrvexIconButton {
                            objectName: "code-directory-up"
                            icon: 0xE04A // arrow-up
                            tooltip: "上一级"
                            onPressed: !card.browser.loading && card.browser.canGoUp ? () => card.browser.goUp() : null
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 32
                            radius: 6
                            color: OrvexTheme.palette.fill
                            border.width: 1
                            border.color: OrvexTheme.palette.border
                            Text {
                                objectName: "code-directory-path"
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                anchors.rightMargin: 10
                                verticalAlignment: Text.AlignVCenter
                                text: card.browser.currentPath
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                font: OrvexTextStyles.monospace(12).font
                                color: OrvexTheme.palette.textPrimary
                            }
                        }
                        OrvexMenuButton {
                            objectName: "code-directory-recent"
                            visible: card.browser.recentRoots.length > 0
                            icon: 0xE1F5 // history
                            tooltip: "最近目录"
                            menuWidth: 380
                            entries: card.browser.recentRoots.map(root => ({ value: root, label: root, icon: 0xE0D7 }))
                            onSelected: root => card.browser.open(root)
                        }
                        OrvexIconButton {
                            objectName: "code-directory-refresh"
                            icon: 0xE145 // refresh-cw
                            tooltip: "刷新"
                            onPressed: !card.browser.loading ? () => card.browser.refresh() : null
                        }
                    }

                    // The layout works out its own implicit height, so the folder list
                    // asks for its room here rather than taking what is left of a fixed one.
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredHeight: 300
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: OrvexTheme.palette.border
                        clip: true

                        OrvexSpinner {
                            anchors.centerIn: parent
                            visible: card.browser.loading
                        }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 40
                            spacing: 8
                            visible: !card.browser.loading && card.browser.error.length > 0
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: OrvexIcons.glyph(0xE077) // alert-circle
                                font.family: OrvexIcons.family
                                font.pixelSize: 24
                                color: OrvexTheme.palette.danger
                            }
                            Text {
                                objectName: "code-directory-error"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: card.browser.error
                                font: OrvexTextStyles.style(13, Font.Normal, 0, 1.4).font
                                color: OrvexTheme.palette.textSecondary
                            }
                        }
                        Text {
                            objectName: "code-directory-empty"
                            anchors.centerIn: parent
                            visible: !card.browser.loading && card.browser.error.length === 0
                                && card.browser.hasListing && card.browser.directories.length === 0
                            text: "当前目录下没有子文件夹"
                            font: OrvexTextStyles.style(13, Font.Normal, 0, 1.4).font
                            color: OrvexTheme.palette.textTertiary
                        }
                        ListView {
                            anchors.fill: parent
                            anchors.margins: 1
                            visible: !card.browser.loading && card.browser.error.length === 0
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: card.browser.directories
                            delegate: WorkbenchHoverable {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "code-directory-" + modelData.path
                                width: ListView.view.width
                                height: 38
                                borderRadius: 0
                                pressedScale: 1
                                semanticLabel: modelData.name
                                onTap: () => card.browser.open(row.modelData.path)
                                Rectangle {
                                    anchors.fill: parent
                                    color: row.hovered ? OrvexTheme.palette.fill : "transparent"
                                }
                                Rectangle {
                                    visible: row.index > 0
                                    width: parent.width
                                    height: 1
                                    color: OrvexTheme.palette.separator
                                }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 12
                                    anchors.rightMargin: 10
                                    spacing: 8
                                    Text {
                                        text: OrvexIcons.glyph(0xE0D7) // folder
                                        font.family: OrvexIcons.family
                                        font.pixelSize: 16
                                        color: OrvexTheme.palette.accent
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: row.modelData.name
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font: OrvexTextStyles.style(13, Font.Normal, 0, 1.2).font
                                        color: OrvexTheme.palette.textPrimary
                                    }
                                    Text {
                                        text: OrvexIcons.glyph(0xE06F) // chevron-right
                                        font.family: OrvexIcons.family
                                        font.pixelSize: 14
                                        color: OrvexTheme.palette.textTertiary
                                    }
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "code-directory-message"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: card.selectable || picker.unavailableMessage.length === 0 ? picker.message : picker.unavailableMessage
                        font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.4).font
                        color: card.selectable ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.danger
                    }
                }
            }
            actions: [
                OrvexDialogAction {
                    objectName: "code-directory-cancel"
                    label: "取消"
                    role: OrvexActionRole.Secondary
                    onPressed: () => OrvexModalRoute.close()
                },
                OrvexDialogAction {
                    objectName: "code-directory-use-current"
                    label: picker.confirmLabel
                    role: OrvexActionRole.Primary
                    onPressed: card.browser.hasListing && !card.browser.loading && card.selectable
                        ? () => OrvexModalRoute.close(card.browser.currentPath) : null
                }
            ]
        }
    }
}
