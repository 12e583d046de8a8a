import QtQuick
import OrvexDeck

// The foot of the agent section: the pending attachments and their notice, the input
// row (add attachment, the task, send or stop) and the option row (plan, model, effort).
// It keeps nothing of its own: all of it is the section controller's.
Column {
    id: composer

    property bool isIOS: false
    property QtObject colors: null
    property MobileAgentPanelController controller: null
    readonly property bool running: controller.running

    objectName: "mobile-agent-composer"
    topPadding: 8
    spacing: 0

    Flickable {
        objectName: "mobile-agent-attachments"
        visible: composer.controller.attachmentNames.length > 0
        width: parent.width
        height: visible ? 28 : 0
        contentWidth: chips.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: chips
            spacing: 6
            Repeater {
                model: composer.controller.attachmentNames
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "mobile-agent-attachment"
                    width: chipRow.implicitWidth + 10
                    height: 26
                    radius: 7
                    color: composer.colors.chipFill
                    Row {
                        id: chipRow
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "mobile-agent-attachment-name"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, 120)
                            text: chip.modelData
                            font.pixelSize: 11
                            elide: Text.ElideRight
                            color: composer.colors.secondary
                        }
                        MobileAgentIconButton {
                            objectName: "mobile-agent-attachment-remove"
                            anchors.verticalCenter: parent.verticalCenter
                            isIOS: composer.isIOS
                            colors: composer.colors
                            compact: true
                            icon: 0xE1B2 // x
                            label: "移除附件"
                            onPressed: () => composer.controller.removeAttachment(chip.index)
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "mobile-agent-attachment-notice"
        visible: composer.controller.attachmentNotice !== ""
        width: parent.width
        topPadding: 4
        text: composer.controller.attachmentNotice
        font.pixelSize: 11
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: composer.colors.error
    }

    Item { width: 1; height: 6 }

    Item {
        width: parent.width
        height: Math.max(input.height, send.height)

        MobileAgentIconButton {
            id: add
            objectName: "mobile-agent-add-attachment"
            anchors.bottom: parent.bottom
            isIOS: composer.isIOS
            colors: composer.colors
            icon: 0xE12D // paperclip
            label: "添加附件"
            busy: composer.controller.pickingAttachments
            onPressed: composer.running || composer.controller.pickingAttachments ? null
                                                                                  : () => composer.controller.pickAttachments()
        }
        OrvexTextField {
            id: input
            objectName: "mobile-agent-input"
            inputKey: "mobile-agent-input-field"
            anchors.bottom: parent.bottom
            x: add.width + 6
            width: parent.width - x - send.width - 6
            enabled: !composer.running
            controller: composer.controller.input
            hintText: composer.controller.inputHint
            minLines: 1
            maxLines: 4
            style: OrvexTextStyles.style(14, Font.Normal)
            fillColor: composer.colors.lowContainer
            borderColor: composer.colors.separator
            focusedBorderColor: composer.colors.accent
            borderRadius: composer.isIOS ? 18 : 12
            contentPadding: composer.isIOS ? { left: 12, top: 10, right: 12, bottom: 10 }
                                           : { left: 10, top: 7, right: 10, bottom: 7 }
        }
        OrvexTapTarget {
            id: send
            objectName: composer.running ? "mobile-agent-stop" : "mobile-agent-send"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            implicitWidth: 38
            implicitHeight: 38
            borderRadius: 19
            semanticLabel: composer.running ? "停止" : "发送"
            pointerExitCancelsPress: true
            onTap: composer.running ? () => composer.controller.stop() : () => composer.controller.send()
            Rectangle {
                anchors.fill: parent
                radius: 19
                color: composer.colors.accent
                opacity: send.pressed ? 0.8 : 1
            }
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(composer.running ? 0xE167 : 0xE04A) // square, arrow-up
                color: "white"
            }
            OrvexToolTip {
                shown: !composer.isIOS && send.hovered
                text: send.semanticLabel
            }
        }
    }

    Item { width: 1; height: 5 }

    Flickable {
        width: parent.width
        height: 31
        contentWidth: options.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: options
            height: parent.height
            spacing: 6
            OrvexTapTarget {
                id: plan
                objectName: "mobile-agent-plan"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: planText.implicitWidth + 18
                implicitHeight: 27
                semanticLabel: "计划"
                selected: composer.controller.planMode
                borderRadius: composer.isIOS ? height / 2 : 8
                pressedScale: 1
                pointerExitCancelsPress: true
                onTap: composer.running ? null : () => { composer.controller.planMode = !composer.controller.planMode }
                Rectangle {
                    anchors.fill: parent
                    radius: plan.borderRadius
                    color: plan.selected ? (composer.isIOS ? composer.colors.accent : Qt.alpha(composer.colors.accent, 0.2))
                                         : (composer.isIOS ? composer.colors.chipFill : "transparent")
                    border.width: composer.isIOS || plan.selected ? 0 : 1
                    border.color: composer.colors.separator
                    opacity: plan.enabled ? 1 : 0.45
                }
                Text {
                    id: planText
                    anchors.centerIn: parent
                    text: "计划"
                    font.pixelSize: 12
                    color: plan.selected && composer.isIOS ? "white"
                         : plan.selected ? composer.colors.label : composer.colors.secondary
                }
            }
            MobileAgentOptionButton {
                objectName: "mobile-agent-model-menu"
                anchors.verticalCenter: parent.verticalCenter
                isIOS: composer.isIOS
                colors: composer.colors
                icon: 0xE061 // box
                label: composer.controller.modelLabel
                onPressed: () => composer.controller.chooseModel()
            }
            MobileAgentOptionButton {
                objectName: "mobile-agent-reasoning-menu"
                anchors.verticalCenter: parent.verticalCenter
                visible: composer.controller.effortShown
                isIOS: composer.isIOS
                colors: composer.colors
                icon: 0xE412 // sparkles
                label: composer.controller.effortLabel
                onPressed: composer.running ? null : () => composer.controller.chooseReasoning()
            }
        }
    }
}
