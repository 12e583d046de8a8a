import QtQuick
import QtQuick.Controls
import OrvexDeck

// One workshop firmware over the gallery: pictures, facts, fit, review status and the
// comments; "烧录", like and the owner's delete go through the panel.
Item {
    id: window

    property var panel: null
    property string firmwareId

    readonly property alias controller: controller
    readonly property real cardWidth: Math.max(0, Math.min(560, width - 64))

    anchors.fill: parent

    WorkshopFirmwareDetailController {
        id: controller
        panel: window.panel
        firmwareId: window.firmwareId
        onCloseRequested: OrvexModalRoute.close()
        onCommentSent: commentText.text = ""
    }
    OrvexPlainTextEditingController {
        id: commentText
    }

    function pillColors(tone) {
        const p = OrvexTheme.palette
        if (tone === 1)
            return [p.accent, p.accentSoft, p.accent]
        if (tone === 2)
            return [p.danger, p.dangerBackground, p.dangerBorder]
        return [p.textTertiary, p.fill, p.border]
    }

    Rectangle {
        id: card
        objectName: "workshop-detail-window"
        anchors.centerIn: parent
        width: window.cardWidth
        height: Math.min(window.height - 48, body.contentHeight + header.height + 40)
        radius: 20
        color: OrvexTheme.palette.surface
        border.color: OrvexTheme.palette.border
        // Taps on the window never reach the barrier.
        MouseArea { anchors.fill: parent }

        Item {
            id: header
            x: 20
            y: 20
            width: parent.width - 40
            height: Math.max(headerLeft.height, headerRight.height) + facts.height + 16 + (downloadRow.visible ? 28 : 0)

            Column {
                id: headerLeft
                width: parent.width - 48
                spacing: 6
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    font.pixelSize: 19
                    font.weight: Font.Bold
                    text: controller.name
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    text: controller.byline
                    color: OrvexTheme.palette.textSecondary
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    WorkbenchPillButton {
                        objectName: "workshop-flash-" + controller.firmwareId
                        visible: controller.flashable
                        label: "烧录"
                        icon: 0xE1B4
                        busy: controller.downloading
                        onPressed: () => controller.flash()
                    }
                    ProductStatusPill {
                        visible: !controller.flashable
                        label: controller.compatibilityText
                    }
                    ProductStatusPill {
                        objectName: "workshop-status-" + controller.firmwareId
                        visible: controller.statusText !== ""
                        label: controller.statusText
                        foreground: window.pillColors(controller.statusTone)[0]
                        background: window.pillColors(controller.statusTone)[1]
                        borderColor: window.pillColors(controller.statusTone)[2]
                    }
                    ProductStatusPill {
                        visible: controller.noProducts
                        label: "未标注具体产品"
                    }
                }
            }
            Column {
                id: headerRight
                anchors.right: parent.right
                spacing: 6
                OrvexIconButton {
                    objectName: "workshop-detail-close"
                    icon: 0xE1B2
                    tooltip: "关闭"
                    onPressed: () => OrvexModalRoute.close()
                }
                OrvexIconButton {
                    objectName: "workshop-delete-" + controller.firmwareId
                    visible: controller.owner
                    icon: 0xE18E
                    tooltip: "删除"
                    destructive: true
                    onPressed: controller.downloading ? null : () => controller.deleteFirmware()
                }
            }
            Row {
                id: downloadRow
                visible: controller.downloadProgress !== undefined
                anchors.top: headerLeft.bottom
                anchors.topMargin: 10
                width: parent.width
                spacing: 10
                OrvexProgressBar {
                    objectName: "workshop-download-progress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - downloadText.implicitWidth - 10
                    height: 4
                    semanticLabel: "固件下载进度"
                    value: controller.downloadProgress === undefined ? 0 : controller.downloadProgress
                }
                Text {
                    id: downloadText
                    font.pixelSize: 12
                    text: controller.downloadText
                    color: OrvexTheme.palette.textSecondary
                }
            }
            Row {
                id: facts
                anchors.bottom: parent.bottom
                width: parent.width
                height: 52
                Repeater {
                    model: [
                        { label: "喜欢" }, { label: "下载", value: controller.downloadsText },
                        { label: "芯片", value: controller.chipLabel }, { label: "大小", value: controller.sizeText },
                        { label: "发布", value: controller.dateText }
                    ]
                    delegate: Item {
                        required property var modelData
                        required property int index
                        width: facts.width / 5
                        height: facts.height
                        Rectangle { visible: index > 0; width: 1; height: parent.height - 16; y: 8; color: OrvexTheme.palette.separator }
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: 10
                                font.letterSpacing: 0.4
                                text: modelData.label
                                color: OrvexTheme.palette.textTertiary
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: index > 0
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                text: modelData.value || ""
                                color: OrvexTheme.palette.textPrimary
                            }
                            WorkshopLikeControl {
                                objectName: "workshop-like-" + controller.firmwareId
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: index === 0
                                likes: controller.likes
                                liked: controller.liked
                                onTap: controller.signedIn ? () => controller.like() : null
                            }
                        }
                    }
                }
                Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: OrvexTheme.palette.separator }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: OrvexTheme.palette.separator }
            }
        }

        Flickable {
            id: body
            anchors.top: header.bottom
            anchors.topMargin: 14
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            clip: true
            contentWidth: width
            contentHeight: bodyColumn.height + 20
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: bodyColumn
                width: body.width
                spacing: 14

                ListView {
                    objectName: "workshop-gallery-" + controller.firmwareId
                    visible: controller.mediaIds.length > 0
                    width: parent.width
                    height: visible ? 200 : 0
                    orientation: ListView.Horizontal
                    spacing: 10
                    model: controller.mediaIds
                    delegate: WorkshopCoverImage {
                        required property string modelData
                        width: 200 * 4 / 3
                        height: 200
                        radius: 12
                        panel: window.panel
                        firmwareId: controller.firmwareId
                        mediaId: modelData
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    lineHeight: 1.4
                    text: controller.description
                    color: OrvexTheme.palette.textSecondary
                }
                Column {
                    objectName: "workshop-comments-" + controller.firmwareId
                    width: parent.width
                    spacing: 10
                    Text {
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        text: controller.commentsTitle
                        color: OrvexTheme.palette.textPrimary
                    }
                    Item {
                        objectName: "workshop-comment-area-" + controller.firmwareId
                        width: parent.width
                        height: 230
                        Text {
                            anchors.centerIn: parent
                            visible: controller.commentsLoading || controller.commentsError !== "" || controller.comments.length === 0
                            font.pixelSize: 13
                            text: controller.commentsLoading ? "评论加载中…"
                                : controller.commentsError !== "" ? controller.commentsError : "还没有评论，说点什么吧。"
                            color: OrvexTheme.palette.textTertiary
                        }
                        GridView {
                            id: commentList
                            objectName: "workshop-comment-list-" + controller.firmwareId
                            visible: !controller.commentsLoading && controller.commentsError === "" && controller.comments.length > 0
                            anchors.fill: parent
                            // Room for the gap after the last column.
                            anchors.rightMargin: -10
                            clip: true
                            readonly property real areaWidth: parent.width
                            readonly property int columns: controller.commentColumns(areaWidth)
                            cellWidth: columns === 2 ? (areaWidth + 10) / 2 : areaWidth + 10
                            cellHeight: 120
                            model: controller.comments
                            ScrollBar.vertical: ScrollBar {}
                            delegate: Rectangle {
                                required property var modelData
                                objectName: "workshop-comment-" + modelData.id
                                width: commentList.columns === 2 ? (commentList.areaWidth - 10) / 2 : commentList.areaWidth
                                height: 110
                                radius: 12
                                color: OrvexTheme.palette.fill
                                Column {
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 6
                                    Item {
                                        width: parent.width
                                        height: 24
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: parent.width - dateLabel.implicitWidth - 40
                                            elide: Text.ElideRight
                                            font.pixelSize: 12
                                            font.weight: Font.Bold
                                            text: "@" + modelData.username
                                            color: OrvexTheme.palette.textPrimary
                                        }
                                        Text {
                                            id: dateLabel
                                            anchors.right: deleteComment.visible ? deleteComment.left : parent.right
                                            anchors.rightMargin: 4
                                            anchors.verticalCenter: parent.verticalCenter
                                            font.pixelSize: 11
                                            text: modelData.date
                                            color: OrvexTheme.palette.textTertiary
                                        }
                                        OrvexIconButton {
                                            id: deleteComment
                                            objectName: "workshop-comment-delete-" + modelData.id
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            visible: modelData.mine
                                            size: 24
                                            iconSize: 13
                                            icon: 0xE18E
                                            tooltip: "删除评论"
                                            destructive: true
                                            onPressed: () => controller.deleteComment(modelData.id)
                                        }
                                    }
                                    Text {
                                        width: parent.width
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 4
                                        elide: Text.ElideRight
                                        font.pixelSize: 12
                                        text: modelData.body
                                        color: OrvexTheme.palette.textSecondary
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        visible: !controller.signedIn
                        font.pixelSize: 12
                        text: "登录后可参与评论。"
                        color: OrvexTheme.palette.textTertiary
                    }
                    Row {
                        visible: controller.signedIn
                        width: parent.width
                        spacing: 10
                        OrvexTextField {
                            objectName: "workshop-comment-field-" + window.controller.firmwareId
                            inputKey: "workshop-comment-field-" + window.controller.firmwareId + "-input"
                            width: parent.width - sendButton.width - 10
                            controller: commentText
                            hintText: "写下你的看法…"
                            minLines: 1
                            maxLines: 3
                            maxLength: 500
                            enabled: !window.controller.sending
                            onSubmitted: text => window.controller.sendComment(text)
                        }
                        WorkbenchPillButton {
                            id: sendButton
                            objectName: "workshop-comment-send-" + controller.firmwareId
                            anchors.verticalCenter: parent.verticalCenter
                            label: controller.sending ? "发送中…" : "发送"
                            icon: 0xE152
                            busy: controller.sending
                            onPressed: () => controller.sendComment(commentText.text)
                        }
                    }
                }
            }
        }
    }
}
