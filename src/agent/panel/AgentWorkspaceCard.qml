import QtQuick
import QtQuick.Controls
import OrvexDeck

// The side rail's workspace card of a board session: the project copy's files as a
// folder tree (folders first, all closed at first), a text file's highlighted preview
// sliding in over the tree, refresh, the project's archive and close. The card's own
// state (open folders, the preview) goes when the card closes.
Item {
    id: card

    required property AgentWorkspaceRailController controller
    property var onClose: null

    // The preview's push, eased, 0 (tree) to 1 (preview).
    property real push: 0
    readonly property real pushShown: Math.max(0, Math.min(1, push))

    objectName: "agent-workspace-panel"

    AgentWorkspaceTreeModel {
        id: tree
        source: card.controller
    }
    AgentWorkspacePreview {
        id: preview
        source: card.controller
        dark: OrvexTheme.dark
    }

    NumberAnimation {
        id: pushAnimation
        target: card
        property: "push"
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
        onFinished: {
            // Back at the tree: the preview forgets its file (one opened again meanwhile stays).
            if (to === 0 && card.push === 0)
                preview.clear()
        }
    }

    function openPreview(path, sizeText) {
        preview.requestOpen(path, sizeText)
        pushAnimation.stop()
        pushAnimation.duration = OrvexPageMotion.duration(180)
        pushAnimation.to = 1
        if (pushAnimation.duration <= 0) {
            card.push = 1
            return
        }
        pushAnimation.start()
    }

    function closePreview() {
        pushAnimation.stop()
        pushAnimation.to = 0
        if (pushAnimation.duration <= 0) {
            card.push = 0
            preview.clear()
            return
        }
        pushAnimation.start()
    }

    OrvexBoxShadow {
        anchors.fill: surface
        boxRadius: 14
        blurRadius: 18
        offsetY: 8
        color: Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                       OrvexTheme.palette.textTertiary.b, 0.28)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 14
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
        clip: true

        Item {
            id: header
            width: parent.width
            height: 46

            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                Item {
                    width: card.pushShown * 32
                    height: 26
                    visible: card.pushShown > 0
                    opacity: card.pushShown
                    OrvexIconButton {
                        objectName: "agent-workspace-preview-back"
                        size: 26
                        icon: 0xE048 // arrow-left
                        iconSize: 14
                        tooltip: "返回"
                        onPressed: () => card.closePreview()
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "工作区"
                    font: OrvexTextStyles.style(13.5, Font.Bold).font
                    color: OrvexTheme.palette.textPrimary
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                OrvexIconButton {
                    objectName: "agent-workspace-refresh"
                    size: 26
                    icon: 0xE145 // refresh-cw
                    iconSize: 14
                    tooltip: "刷新"
                    onPressed: card.controller.loading ? null : () => card.controller.refresh()
                }
                Item {
                    width: 26
                    height: 26
                    visible: card.controller.archiveBusy
                    OrvexSpinner {
                        objectName: "agent-workspace-archive-busy"
                        anchors.centerIn: parent
                        size: 14
                        strokeWidth: 2
                    }
                }
                OrvexIconButton {
                    objectName: "agent-workspace-download"
                    visible: !card.controller.archiveBusy
                    size: 26
                    icon: 0xE0B2 // download
                    iconSize: 14
                    tooltip: "打包下载"
                    onPressed: card.controller.loading || card.controller.fileCount === 0
                               ? null : () => card.controller.requestArchive()
                }
                OrvexIconButton {
                    objectName: "agent-workspace-close"
                    size: 26
                    icon: 0xE1B2 // x
                    iconSize: 14
                    tooltip: "收起"
                    onPressed: () => { if (typeof card.onClose === "function") card.onClose() }
                }
            }
        }

        Rectangle {
            id: divider
            y: header.height
            width: parent.width
            height: 1
            color: OrvexTheme.palette.separator
        }

        Item {
            id: bodyArea
            y: divider.y + 1
            width: parent.width
            height: parent.height - y
            clip: true

            // The tree drifts a third of the way out while the preview slides in.
            Item {
                id: treeArea
                width: bodyArea.width
                height: bodyArea.height
                x: -0.3 * bodyArea.width * card.pushShown
                enabled: card.pushShown <= 0

                OrvexSpinner {
                    objectName: "agent-workspace-loading"
                    visible: card.controller.loading
                    anchors.centerIn: parent
                    size: 18
                    strokeWidth: 2
                }
                Text {
                    objectName: "agent-workspace-message"
                    visible: !card.controller.loading && (card.controller.error.length > 0 || card.controller.fileCount === 0)
                    anchors.fill: parent
                    anchors.margins: 18
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: card.controller.error.length > 0 ? "读取工程目录失败。\n" + card.controller.error : "工程目录还是空的。"
                    font: OrvexTextStyles.style(12.5, Font.Normal).font
                    lineHeight: 1.6
                    color: OrvexTheme.palette.textTertiary
                }
                ListView {
                    id: rows
                    objectName: "agent-workspace-rows"
                    visible: !card.controller.loading && card.controller.fileCount > 0
                    anchors.fill: parent
                    leftMargin: 10
                    rightMargin: 10
                    topMargin: 8
                    bottomMargin: 10
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: tree
                    delegate: OrvexTapTarget {
                        id: row
                        required property string path
                        required property string name
                        required property int depth
                        required property bool isDirectory
                        required property bool expanded
                        required property string sizeText
                        required property bool isText
                        objectName: (isDirectory ? "agent-workspace-dir-" : "agent-workspace-file-") + path
                        width: rows.width - 20
                        height: 28
                        semanticLabel: name
                        borderRadius: 8
                        pressedScale: 0.98
                        onTap: isDirectory ? () => tree.toggle(row.path)
                               : isText ? () => card.openPreview(row.path, row.sizeText) : null
                        Row {
                            x: row.depth * 14 + (row.isDirectory ? 10 : 28)
                            width: row.width - x - 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 0
                            Text {
                                visible: row.isDirectory
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                font.family: OrvexIcons.family
                                font.pixelSize: 13
                                text: OrvexIcons.glyph(row.expanded ? 0xE06D : 0xE06F) // chevron-down, chevron-right
                                color: OrvexTheme.palette.textTertiary
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 21
                                font.family: OrvexIcons.family
                                font.pixelSize: 14
                                text: OrvexIcons.glyph(row.isDirectory ? 0xE0D7 : 0xE0C0) // folder, file
                                color: row.isDirectory ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textTertiary
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, parent.width - (row.isDirectory ? 39 : 21) - sizeLabel.width - 8)
                                text: row.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: OrvexTextStyles.style(12.5, row.isDirectory ? Font.DemiBold : Font.Normal).font
                                color: OrvexTheme.palette.textPrimary
                            }
                            Item { width: 8; height: 1; visible: !row.isDirectory }
                            Text {
                                id: sizeLabel
                                visible: !row.isDirectory
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.sizeText
                                font: OrvexTextStyles.style(11, Font.Normal).font
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                    }
                    ScrollBar.vertical: ScrollBar {}
                }
            }

            // The preview page over the tree, from the right edge.
            Rectangle {
                id: previewPage
                objectName: "agent-workspace-preview"
                visible: preview.shown && card.pushShown > 0
                width: bodyArea.width
                height: bodyArea.height
                x: bodyArea.width * (1 - card.pushShown)
                color: OrvexTheme.palette.surface

                Row {
                    id: previewHeader
                    x: 14
                    height: 36
                    width: parent.width - 28
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 21
                        font.family: OrvexIcons.family
                        font.pixelSize: 14
                        text: OrvexIcons.glyph(0xE0C0) // file
                        color: OrvexTheme.palette.textSecondary
                    }
                    Text {
                        objectName: "agent-workspace-preview-name"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - 21 - previewSize.width - 8)
                        text: preview.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: OrvexTextStyles.style(12.5, Font.DemiBold).font
                        color: OrvexTheme.palette.textPrimary
                    }
                    Item { width: 8; height: 1 }
                    Text {
                        id: previewSize
                        anchors.verticalCenter: parent.verticalCenter
                        text: preview.sizeText
                        font: OrvexTextStyles.style(11, Font.Normal).font
                        color: OrvexTheme.palette.textTertiary
                    }
                }
                Rectangle {
                    id: previewDivider
                    y: previewHeader.height
                    width: parent.width
                    height: 1
                    color: OrvexTheme.palette.separator
                }
                Item {
                    y: previewDivider.y + 1
                    width: parent.width
                    height: parent.height - y

                    OrvexSpinner {
                        visible: !preview.hasText && preview.error.length === 0
                        anchors.centerIn: parent
                        size: 18
                        strokeWidth: 2
                    }
                    Text {
                        objectName: "agent-workspace-preview-error"
                        visible: preview.error.length > 0
                        anchors.fill: parent
                        anchors.margins: 18
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                        text: "读取文件失败。\n" + preview.error
                        font: OrvexTextStyles.style(12.5, Font.Normal).font
                        lineHeight: 1.6
                        color: OrvexTheme.palette.textTertiary
                    }
                    TextMetrics {
                        id: gutter
                        font: OrvexTextStyles.monospace(11.5, 1.55).font
                        text: preview.lineCountText
                    }
                    ListView {
                        id: lines
                        objectName: "agent-workspace-preview-content"
                        visible: preview.hasText
                        anchors.fill: parent
                        leftMargin: 10
                        topMargin: 10
                        rightMargin: 14
                        bottomMargin: 14
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: preview
                        delegate: Row {
                            required property int number
                            required property string text
                            spacing: 12
                            Text {
                                width: gutter.advanceWidth + 2
                                horizontalAlignment: Text.AlignRight
                                text: parent.number
                                font: OrvexTextStyles.monospace(11.5, 1.55).font
                                lineHeightMode: Text.FixedHeight
                                lineHeight: 11.5 * 1.55
                                color: OrvexTheme.palette.textTertiary
                            }
                            TextEdit {
                                readOnly: true
                                selectByMouse: true
                                textFormat: TextEdit.RichText
                                text: parent.text
                                font: OrvexTextStyles.monospace(11.5, 1.55).font
                                color: OrvexTheme.palette.textPrimary
                                selectionColor: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.3)
                            }
                        }
                        ScrollBar.vertical: ScrollBar {}
                    }
                }
            }
        }
    }
}
