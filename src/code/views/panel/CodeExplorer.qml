import QtQuick
import QtQuick.Layouts
import OrvexDeck

// The explorer column: the search and replace fields, the notice and import lines, the
// file tree or the search results, and the session's failure at the foot. The whole
// column takes local files and folders dropped from the desktop.
Item {
    id: explorer

    // The CodeWorkspacePanel: its state, text controllers and actions.
    property Item host: null
    readonly property CodeWorkspacePanelState panelState: host ? host.panelState : null
    readonly property bool searchActive: host !== null && host.searchController.text.trim().length > 0

    objectName: "code-explorer"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 9
            Layout.bottomMargin: 8
            spacing: 7

            OrvexTextField {
                objectName: "code-search"
                width: parent.width
                controller: explorer.host.searchController
                inputKey: "code-search-input"
                hintText: "搜索文件"
                textInputAction: Qt.EnterKeySearch
                minHeight: 30
                contentPadding: ({ left: 8, top: 5, right: 8, bottom: 5 })
                style: OrvexTextStyles.style(12.5, Font.Normal, 0)
                hintStyle: OrvexTextStyles.style(12.5, Font.Normal, 0)
                onChanged: text => explorer.host.queueSearch(text)
                onSubmitted: text => explorer.panelState.submitSearch(text)
                prefix: Component {
                    Text {
                        text: OrvexIcons.glyph(0xE151) // search
                        font.family: OrvexIcons.family
                        font.pixelSize: 14
                        color: OrvexTheme.palette.textTertiary
                    }
                }
                suffix: Component {
                    OrvexIconButton {
                        objectName: "code-search-clear"
                        visible: explorer.searchActive
                        size: 24
                        iconSize: 13
                        icon: 0xE1B2 // x
                        tooltip: "清空搜索"
                        onPressed: () => explorer.host.clearSearch()
                    }
                }
            }
            Row {
                visible: explorer.searchActive
                width: parent.width
                spacing: 6
                OrvexTextField {
                    objectName: "code-replace"
                    width: parent.width - replaceAll.width - 6
                    controller: explorer.host.replaceController
                    inputKey: "code-replace-input"
                    hintText: "替换为"
                    minHeight: 30
                    contentPadding: ({ left: 8, top: 5, right: 8, bottom: 5 })
                    style: OrvexTextStyles.style(12.5, Font.Normal, 0)
                    hintStyle: OrvexTextStyles.style(12.5, Font.Normal, 0)
                    prefix: Component {
                        Text {
                            text: OrvexIcons.glyph(0xE3DB) // replace
                            font.family: OrvexIcons.family
                            font.pixelSize: 14
                            color: OrvexTheme.palette.textTertiary
                        }
                    }
                }
                OrvexActionButton {
                    id: replaceAll
                    objectName: "code-replace-all"
                    label: "全部替换"
                    role: OrvexActionRole.Primary
                    appearance: OrvexActionAppearance.Plain
                    minHeight: 30
                    horizontalInset: 8
                    borderRadius: 7
                    textStyle: OrvexTextStyles.style(12, Font.DemiBold, 0)
                    onPressed: explorer.panelState.busy || explorer.panelState.searching || explorer.host.importing
                               ? null : () => explorer.host.actions.replaceAll()
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: OrvexTheme.palette.separator }

        CodeInlineStatus {
            objectName: "code-notice"
            visible: explorer.panelState.notice.length > 0
            Layout.fillWidth: true
            text: explorer.panelState.notice
            statusColor: OrvexTheme.palette.warning
            icon: 0xE0F9 // info
            onClose: () => explorer.panelState.clearNotice()
        }
        CodeInlineStatus {
            objectName: "code-import-status"
            visible: explorer.host.importStatus.length > 0
            Layout.fillWidth: true
            text: explorer.host.importStatus
            statusColor: OrvexTheme.palette.accent
            icon: 0xE19E // upload
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CodeSearchResults {
                visible: explorer.searchActive
                anchors.fill: parent
                panelState: explorer.panelState
                onOpen: index => explorer.host.openSearchMatch(index)
            }
            Text {
                objectName: "code-tree-empty"
                visible: !explorer.searchActive && explorer.panelState.entries.length === 0
                anchors.centerIn: parent
                text: "当前目录没有文件"
                font: OrvexTextStyles.style(12.5, Font.Normal, 0).font
                color: OrvexTheme.palette.textTertiary
            }
            ListView {
                id: tree
                objectName: "code-file-tree"
                visible: !explorer.searchActive
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: explorer.panelState.entries
                delegate: CodeExplorerRow {
                    required property var modelData
                    width: tree.width
                    entry: modelData
                    selected: explorer.panelState.selectedPath === modelData.path
                    onTap: () => explorer.host.tapEntry(modelData.path)
                    onMenu: position => explorer.host.actions.showEntryMenu(modelData.path, position)
                }
            }
        }

        CodeInlineStatus {
            objectName: "code-error"
            visible: explorer.panelState.errorMessage.length > 0
            Layout.fillWidth: true
            text: explorer.panelState.errorMessage
            statusColor: OrvexTheme.palette.danger
            icon: 0xE077 // circle-alert
        }
    }

    DropArea {
        objectName: "code-drop-area"
        anchors.fill: parent
        onEntered: drag => {
            if (!drag.hasUrls) {
                drag.accepted = false
                return
            }
            if (!explorer.panelState.busy && !explorer.host.importing)
                explorer.host.dropHovering = true
        }
        onExited: explorer.host.dropHovering = false
        onDropped: drop => {
            drop.acceptProposedAction()
            explorer.host.handleDropped(drop.urls)
        }
    }

    CodeDropOverlay {
        visible: explorer.host.dropHovering
        anchors.fill: parent
        destination: explorer.panelState.importDestinationText
    }
}
