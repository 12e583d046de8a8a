import QtQuick
import OrvexDeck

// The workbench's "创意工坊" section: the community firmware gallery with its filters,
// or the upload form, signed in; the offline notice otherwise. The detail window and the
// user card open over the whole application.
WorkbenchPanel {
    id: panelView

    property var session: null
    property var authApi: null
    property var authToken: null
    property var accountUsername: null
    // done(path) or done(null); done([paths]) or done(null).
    property var onPickFirmwareFile: null
    property var onPickImageFiles: null

    readonly property alias controller: controller

    objectName: "embedded-workshop-panel"
    title: "创意工坊"

    EmbeddedWorkshopPanelController {
        id: controller
        appState: panelView.authApi
        workbench: panelView.session
        username: panelView.accountUsername ? panelView.accountUsername : ""
        token: panelView.authToken ? panelView.authToken : ""
        shareName: panelView.session ? panelView.session.pendingShareName : ""
        sharePath: panelView.session ? panelView.session.pendingSharePath : ""
    }

    function showFirmwareDetails(id) {
        OrvexModalHost.showOrvexDialog(detailWindow, { properties: { panel: controller, firmwareId: id } })
    }
    function showUserCard(username) {
        OrvexModalHost.showOrvexDialog(userCard, { properties: { panel: controller, username: username,
                                                                  onOpenFirmware: id => panelView.showFirmwareDetails(id) } })
    }

    Component {
        id: detailWindow
        WorkshopFirmwareDetailWindow {}
    }
    Component {
        id: userCard
        WorkshopUserCard {}
    }

    Item {
        anchors.fill: parent

        Column {
            objectName: "workshop-offline-notice"
            visible: !controller.signedIn
            anchors.centerIn: parent
            spacing: 12
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 40
                text: OrvexIcons.glyph(0xE3E4)
                color: OrvexTheme.palette.textTertiary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: 14
                text: "登录后即可浏览与发布社区固件"
                color: OrvexTheme.palette.textSecondary
            }
        }

        OrvexFadePageSwitcher {
            anchors.fill: parent
            visible: controller.signedIn
            pageKey: controller.uploadOpen ? "upload-" + controller.uploadGeneration : "list"
            page: controller.uploadOpen ? uploadPage : listPage
        }
    }

    Component {
        id: uploadPage
        WorkshopUploadForm {
            panel: panelView.controller
            onPickFirmwareFile: panelView.onPickFirmwareFile
            onPickImageFiles: panelView.onPickImageFiles
        }
    }

    Component {
        id: listPage
        Item {
            id: listView

            Item {
                id: topRow
                width: parent.width
                height: 36
                WorkbenchPillButton {
                    objectName: "workshop-upload-open"
                    anchors.left: parent.left
                    label: "发布固件"
                    icon: 0xE19E
                    onPressed: () => controller.openUpload()
                }
                WorkbenchPillButton {
                    objectName: "workshop-refresh"
                    anchors.right: parent.right
                    label: "刷新"
                    icon: 0xE145
                    variant: WorkbenchPillVariant.Neutral
                    busy: controller.loading && controller.loaded
                    onPressed: controller.loading ? null : () => controller.refresh()
                }
            }

            Item {
                anchors.top: topRow.bottom
                anchors.topMargin: 16
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom

                OrvexSpinner {
                    anchors.centerIn: parent
                    visible: controller.loading && !controller.loaded
                    size: 28
                }
                Column {
                    visible: !controller.loaded && !controller.loading && controller.errorText !== ""
                    anchors.centerIn: parent
                    spacing: 12
                    Text {
                        objectName: "workshop-list-error"
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.pixelSize: 14
                        text: controller.errorText
                        color: OrvexTheme.palette.textSecondary
                    }
                    OrvexRetryButton {
                        objectName: "workshop-list-retry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        onPressed: () => controller.refresh()
                    }
                }
                OrvexEmptyState {
                    objectName: "workshop-empty"
                    visible: controller.loaded && controller.totalCount === 0
                    anchors.fill: parent
                    icon: 0xE3E4
                    title: "还没有人发布固件"
                    message: "发布第一个固件，让大家都能刷上它。"
                }

                GridView {
                    id: gallery
                    objectName: "workshop-firmware-gallery"
                    visible: controller.loaded && controller.totalCount > 0
                    anchors.fill: parent
                    clip: true
                    readonly property var metrics: controller.grid(width)
                    cellWidth: metrics.cardWidth + metrics.gap
                    cellHeight: metrics.cardHeight + metrics.gap
                    // The last column needs no gap after it.
                    rightMargin: -metrics.gap
                    cacheBuffer: 400
                    boundsBehavior: Flickable.StopAtBounds
                    model: controller.cards
                    header: Column {
                        width: gallery.width
                        spacing: 12
                        bottomPadding: 14
                        Flow {
                            width: parent.width
                            spacing: 12
                            WorkbenchSegmentedSlider {
                                objectName: "workshop-scope"
                                segments: [{ label: "本产品" }, { label: "所有" }]
                                selectedIndex: controller.scope
                                segmentWidth: 80
                                onChanged: index => controller.chooseScope(index)
                            }
                            WorkbenchSegmentedSlider {
                                objectName: "workshop-sort"
                                segments: [{ label: "最新" }, { label: "下载量" }, { label: "点赞数", icon: 0xE0F2 }]
                                selectedIndex: controller.sort
                                segmentWidth: 80
                                onChanged: index => controller.chooseSort(index)
                            }
                            OrvexDissolveSearchField {
                                objectName: "workshop-search"
                                width: 240
                                height: 36
                                controller: searchText
                                hintText: "搜索固件"
                                inputKey: "workshop-search-input"
                                clearButtonKey: "workshop-search-clear"
                                onChanged: text => panelView.controller.setSearchText(text)
                            }
                        }
                        Text {
                            objectName: "workshop-firmware-count"
                            font.pixelSize: 12
                            text: controller.countText
                            color: OrvexTheme.palette.textTertiary
                        }
                        Column {
                            objectName: "workshop-no-matches"
                            visible: controller.visibleCount === 0
                            width: parent.width
                            topPadding: 40
                            spacing: 10
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                text: controller.noMatchesTitle
                                color: OrvexTheme.palette.textPrimary
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: 13
                                text: "换个关键词，或查看所有产品的固件。"
                                color: OrvexTheme.palette.textSecondary
                            }
                            WorkbenchPillButton {
                                objectName: "workshop-reset-filters"
                                anchors.horizontalCenter: parent.horizontalCenter
                                label: "重置筛选"
                                variant: WorkbenchPillVariant.Neutral
                                onPressed: () => { searchText.text = ""; controller.resetFilters() }
                            }
                        }
                    }
                    delegate: Item {
                        required property var modelData
                        width: gallery.metrics.cardWidth + gallery.metrics.gap
                        height: gallery.metrics.cardHeight + gallery.metrics.gap
                        WorkshopPosterCard {
                            width: gallery.metrics.cardWidth
                            height: gallery.metrics.cardHeight
                            firmware: modelData
                            panel: controller
                            busy: controller.busyId === modelData.id
                            onOpen: () => panelView.showFirmwareDetails(modelData.id)
                            onAuthor: () => panelView.showUserCard(modelData.username)
                            onLike: controller.signedIn ? () => controller.likeFirmware(modelData.id) : null
                        }
                    }
                }
            }
            OrvexPlainTextEditingController {
                id: searchText
            }
        }
    }
}
