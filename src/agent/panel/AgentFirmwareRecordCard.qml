import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// One firmware record: its name, size and build time, and what can be done with it
// now. While the agent waits for the user's answer to its flash the card offers only
// 暂不烧录 and 烧录; while the agent flashes it, only the busy pill; otherwise share,
// download and flash (none of them while any flash runs) and delete. A record being
// written shows the flash's progress; a flashed one is crowned for a moment, its content
// blurred under the check.
Item {
    id: recordCard

    required property var record
    required property AgentFirmwareRailController controller
    property bool strandsOrbit: false

    readonly property string recordId: record.id
    readonly property bool flashing: controller.flashingRecordId === recordId
    readonly property bool flashBusy: controller.flashBusy
    readonly property bool awaitingConfirmation: controller.pendingRecordId === recordId
    readonly property bool agentFlashing: controller.agentFlashingRecordId === recordId
    readonly property bool celebrating: controller.celebratingRecordId === recordId
    readonly property bool highlighted: awaitingConfirmation || agentFlashing
    readonly property bool writing: agentFlashing || flashing

    objectName: "agent-firmware-" + recordId
    height: body.implicitHeight

    // Eases to 6 while the record celebrates and back to 0 after.
    property real blurRadius: celebrating ? 6 : 0
    Behavior on blurRadius {
        NumberAnimation { duration: OrvexPageMotion.duration(250); easing.type: Easing.OutCubic }
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        color: recordCard.highlighted ? OrvexTheme.colors.selectedFill : OrvexTheme.colors.backgroundRaised
        border.width: 1
        border.color: recordCard.highlighted
                      ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.4)
                      : OrvexTheme.palette.border
    }

    Column {
        id: body
        width: parent.width
        padding: 12
        spacing: 6
        layer.enabled: recordCard.blurRadius > 0.01
        layer.effect: GaussianBlur {
            radius: recordCard.blurRadius * 2
            samples: 1 + Math.ceil(recordCard.blurRadius * 2) * 2
        }

        Item {
            width: body.width - 24
            height: 22
            Text {
                objectName: "agent-firmware-label-" + recordCard.recordId
                width: parent.width - (deleteButton.visible ? deleteButton.width + 6 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: recordCard.record.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(12.5, Font.DemiBold).font
                color: OrvexTheme.palette.textPrimary
            }
            OrvexIconButton {
                id: deleteButton
                objectName: "agent-firmware-delete-" + recordCard.recordId
                visible: !recordCard.highlighted
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                icon: 0xE18E // trash-2
                iconSize: 13
                destructive: true
                tooltip: "删除"
                onPressed: recordCard.flashing ? null : () => recordCard.controller.requestRemove(recordCard.recordId)
            }
        }

        Text {
            objectName: "agent-firmware-meta-" + recordCard.recordId
            width: body.width - 24
            text: recordCard.record.sizeText + " · " + recordCard.record.timeText
            elide: Text.ElideRight
            font: OrvexTextStyles.style(11, Font.Normal).font
            color: OrvexTheme.palette.textTertiary
        }

        Item {
            width: body.width - 24
            height: 32
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                // The agent waits for the answer on this record.
                OrvexActionButton {
                    objectName: "agent-firmware-skip-" + recordCard.recordId
                    visible: recordCard.awaitingConfirmation
                    anchors.verticalCenter: parent.verticalCenter
                    label: "暂不烧录"
                    role: OrvexActionRole.Secondary
                    appearance: OrvexActionAppearance.Plain
                    minHeight: 30
                    onPressed: () => recordCard.controller.reject()
                }
                WorkbenchPillButton {
                    objectName: "agent-firmware-approve-" + recordCard.recordId
                    visible: recordCard.awaitingConfirmation
                    anchors.verticalCenter: parent.verticalCenter
                    label: "烧录"
                    icon: 0xE1B4
                    onPressed: () => recordCard.controller.approve()
                }

                // The agent is writing it.
                WorkbenchPillButton {
                    objectName: "agent-firmware-writing-" + recordCard.recordId
                    visible: !recordCard.awaitingConfirmation && recordCard.agentFlashing
                    anchors.verticalCenter: parent.verticalCenter
                    label: "烧录中…"
                    icon: 0xE1B4
                    busy: true
                }

                // The user's own actions.
                OrvexIconButton {
                    objectName: "agent-firmware-share-" + recordCard.recordId
                    visible: !recordCard.highlighted
                    anchors.verticalCenter: parent.verticalCenter
                    size: 28
                    icon: 0xE3E4
                    iconSize: 15
                    tooltip: "分享到创意工坊"
                    onPressed: recordCard.flashBusy ? null : () => recordCard.controller.requestShare(recordCard.recordId)
                }
                OrvexIconButton {
                    objectName: "agent-firmware-download-" + recordCard.recordId
                    visible: !recordCard.highlighted
                    anchors.verticalCenter: parent.verticalCenter
                    size: 28
                    icon: 0xE0B2 // download
                    iconSize: 15
                    tooltip: "下载到本地"
                    onPressed: recordCard.flashBusy ? null : () => recordCard.controller.requestDownload(recordCard.recordId)
                }
                WorkbenchPillButton {
                    objectName: "agent-firmware-flash-" + recordCard.recordId
                    visible: !recordCard.highlighted
                    anchors.verticalCenter: parent.verticalCenter
                    label: recordCard.flashing ? "烧录中…" : "烧录"
                    icon: 0xE1B4
                    busy: recordCard.flashing
                    onPressed: recordCard.flashBusy ? null : () => recordCard.controller.requestFlash(recordCard.recordId)
                }
            }
        }

        // The write's progress, growing from the top while a flash of this record runs.
        Item {
            id: progressArea
            objectName: "agent-firmware-progress-" + recordCard.recordId
            width: body.width - 24
            height: recordCard.writing ? 24 : 0
            clip: true
            Behavior on height {
                NumberAnimation {
                    duration: OrvexPageMotion.duration(250)
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: OrvexPageMotion.pageCurve
                }
            }
            Loader {
                width: parent.width
                y: 10
                active: recordCard.writing
                sourceComponent: Item {
                    id: bar
                    height: 4
                    opacity: 0
                    Component.onCompleted: opacity = 1
                    Behavior on opacity { NumberAnimation { duration: OrvexPageMotion.duration(300); easing.type: Easing.OutCubic } }
                    readonly property real fraction: {
                        const progress = recordCard.controller.progress
                        return progress ? Math.max(0, Math.min(1, progress.value)) : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.16)
                    }
                    Rectangle {
                        objectName: "agent-firmware-progress-fill"
                        width: parent.width * bar.fraction
                        height: parent.height
                        radius: 2
                        color: OrvexTheme.palette.accent
                    }
                }
            }
        }
    }

    // The strands wrapped around the card while they rest on it, and the check of a
    // success; neither takes the pointer.
    Loader {
        anchors.fill: parent
        active: recordCard.strandsOrbit
        sourceComponent: AgentStrandsOrbitBorder {}
    }
    Loader {
        anchors.fill: parent
        active: recordCard.celebrating
        sourceComponent: AgentFlashSuccessCelebration {}
    }
}
