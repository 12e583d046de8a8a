import QtQuick
import OrvexDeck

// One tool call: a badge (spinner while it runs or waits), its label and target, a
// status word and, when it has output or web results, a chevron that opens them.
// Generated images always show under the card; a call the engine waits on carries
// the confirmation row when the scope's pending call is this one.
Rectangle {
    id: card

    property var message: ({})
    // The confirmation scope (pendingCallId, approvalPrompt, approve(), reject()) or null.
    property var confirmation: null
    property var onOpenLink: null

    property bool expanded: false
    property bool copied: false

    readonly property var info: AgentTimelineTexts.toolCard(message)
    readonly property bool expandable: info.expandable
    readonly property bool confirming: message.toolStatus === "awaitingApproval" && confirmation !== null
        && confirmation !== undefined && message.toolCallId !== "" && message.toolCallId === confirmation.pendingCallId
    readonly property var webResults: info.webResults

    objectName: "agent-tool-card-" + (message.id || "")
    implicitHeight: body.implicitHeight + 2
    radius: 8
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: OrvexTheme.palette.border
    clip: true

    function copyOutput() {
        AgentTimelineTexts.copyText(message.content)
        copied = true
        copiedReset.restart()
    }
    Timer { id: copiedReset; interval: 1200; onTriggered: card.copied = false }

    Column {
        id: body
        x: 1
        y: 1
        width: parent.width - 2

        OrvexTapTarget {
            id: header
            objectName: "agent-tool-card-header"
            width: parent.width
            height: Math.max(40, headerRow.implicitHeight + 12)
            borderRadius: 8
            pressedScale: 1
            drawsFocusRing: false
            onTap: card.expandable ? () => { card.expanded = !card.expanded } : null
            semanticLabel: card.expandable ? (card.expanded ? "收起工具详情" : "展开工具详情") : ""

            Row {
                id: headerRow
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 16
                spacing: 9
                Rectangle {
                    width: 24
                    height: 24
                    radius: 7
                    color: OrvexTheme.palette.fill
                    anchors.verticalCenter: parent.verticalCenter
                    OrvexSpinner {
                        anchors.centerIn: parent
                        visible: card.info.busy
                        size: 14
                        strokeWidth: 1.7
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !card.info.busy
                        font.family: OrvexIcons.family
                        font.pixelSize: 15
                        text: OrvexIcons.glyph(card.info.icon)
                        color: OrvexTheme.palette.textSecondary
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24 - status.implicitWidth - (chevron.visible ? 18 + 9 : 0) - 27
                    Text {
                        objectName: "agent-tool-card-label"
                        width: parent.width
                        text: card.info.label
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.bold: true
                        color: OrvexTheme.palette.textPrimary
                    }
                    Text {
                        objectName: "agent-tool-card-target"
                        visible: text !== ""
                        width: parent.width
                        text: card.info.target
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: OrvexTheme.palette.textSecondary
                    }
                }
                Text {
                    id: status
                    objectName: "agent-tool-card-status"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.info.statusLabel
                    font.pixelSize: 11
                    font.bold: true
                    color: card.info.failed ? OrvexTheme.palette.textSecondary
                         : card.info.busy ? OrvexTheme.palette.warning : OrvexTheme.palette.success
                }
                Text {
                    id: chevron
                    objectName: "agent-tool-card-chevron"
                    visible: card.expandable
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(card.expanded ? 0xE070 : 0xE06D)
                    color: OrvexTheme.palette.textTertiary
                }
            }
        }

        Loader {
            width: parent.width
            active: card.confirming
            visible: active
            sourceComponent: Item {
                width: parent ? parent.width : 0
                height: confirm.implicitHeight + 8
                AgentToolConfirmRow {
                    id: confirm
                    x: 8
                    width: parent.width - 16
                    prompt: card.confirmation ? card.confirmation.approvalPrompt : ""
                    onApprove: () => card.confirmation.approve()
                    onReject: () => card.confirmation.reject()
                }
            }
        }

        Loader {
            width: parent.width
            active: card.info.imageCount > 0
            visible: active
            sourceComponent: Item {
                width: parent ? parent.width : 0
                height: gallery.implicitHeight + 8
                AgentProviderImageGallery {
                    id: gallery
                    x: 8
                    width: parent.width - 16
                    message: card.message
                }
            }
        }

        Loader {
            width: parent.width
            active: card.expanded && card.webResults.length > 0
            visible: active
            sourceComponent: Item {
                width: parent ? parent.width : 0
                height: results.implicitHeight + 8
                AgentProviderWebResults {
                    id: results
                    x: 8
                    width: parent.width - 16
                    results: card.webResults
                    onOpen: card.onOpenLink
                }
            }
        }

        Loader {
            width: parent.width
            active: card.expanded && card.info.hasOutput && card.webResults.length === 0
            visible: active
            sourceComponent: Item {
                width: parent ? parent.width : 0
                height: outputBox.height + 8
                Rectangle {
                    id: outputBox
                    objectName: "agent-tool-card-output"
                    x: 8
                    width: parent.width - 16
                    height: Math.min(250, outputHeader.height + outputText.implicitHeight + 16)
                    radius: 7
                    color: "#1C1C1E"
                    Item {
                        id: outputHeader
                        width: parent.width
                        height: 30
                        Text {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.info.outputKind
                            font.pixelSize: 11
                            color: Qt.rgba(1, 1, 1, 0.56)
                        }
                        OrvexIconButton {
                            objectName: "agent-tool-card-copy"
                            anchors.right: parent.right
                            anchors.rightMargin: 2
                            anchors.verticalCenter: parent.verticalCenter
                            size: 27
                            iconSize: 14
                            color: Qt.rgba(1, 1, 1, 0.68)
                            icon: card.copied ? 0xE06C : 0xE09E
                            tooltip: card.copied ? "已复制" : "复制结果"
                            onPressed: () => card.copyOutput()
                        }
                    }
                    Flickable {
                        anchors.top: outputHeader.bottom
                        x: 10
                        width: parent.width - 20
                        height: parent.height - outputHeader.height - 8
                        contentHeight: outputText.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        TextEdit {
                            id: outputText
                            width: parent.width
                            text: card.message.content || ""
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            font.family: AgentTimelineTexts.monospaceFamily
                            font.pixelSize: 12
                            color: Qt.rgba(1, 1, 1, 0.82)
                        }
                    }
                }
            }
        }
    }
}
