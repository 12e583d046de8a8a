import QtQuick
import OrvexDeck

// The agent panel's floating composer: a one-line pill at rest that grows into the
// text, the pending attachments and the toolbar (model, reasoning, context, add menu)
// while it holds focus or content. Its state and every action are the controller's.
Item {
    id: composer

    property AgentComposerController controller: null

    objectName: "agent-composer"
    readonly property bool _expanded: controller !== null && controller.expanded
    readonly property real _width: Math.min(_expanded ? 480 : 320, Math.max(0, width - 20))
    readonly property var _textStyle: OrvexTextStyles.style(14, Font.Normal, 0, 22 / 14)
    readonly property var _hintStyle: OrvexTextStyles.style(14, Font.Medium, 0, 22 / 14)
    // Read through the text so the height follows every edit.
    readonly property real _textAreaHeight: controller
        ? (controller.textController.text, controller.textAreaHeight(_width, _textStyle.font)) : 68
    readonly property int _sizeMs: OrvexPageMotion.animationsDisabled ? 0
        : OrvexPageMotion.duration(controller && controller.typingResize ? 150 : 400)
    readonly property int _sizeEasing: controller && controller.typingResize ? Easing.OutCubic : Easing.OutBack
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(200)
    readonly property bool _hasAttachments: controller !== null && controller.attachments.length > 0

    implicitHeight: column.height + 18

    function focusInput() {
        input.forceInputFocus()
    }

    Connections {
        target: composer.controller
        function onFocusInputRequested() { input.forceInputFocus() }
        function onUnfocusInputRequested() { if (input.input) input.input.focus = false }
    }

    // A press anywhere outside the surface gives up the focus when nothing holds it open.
    OrvexOutsidePressWatcher {
        item: surface
        active: input.hasFocus
        onPressedOutside: {
            if (composer.controller && composer.controller.releasesFocusOnOutsideTap() && input.input)
                input.input.focus = false
        }
    }

    // The surface clips its content, so its shadow lies beneath it as a separate layer.
    OrvexBoxShadow {
        objectName: "agent-composer-shadow"
        x: column.x + surface.x
        y: column.y + surface.y + offsetY
        width: surface.width
        height: surface.height
        boxRadius: 24
        blurRadius: 30
        offsetY: 8
        color: Qt.rgba(0, 0, 0, OrvexTheme.dark ? 0.24 : 0.10)
    }

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18

        Text {
            objectName: "agent-composer-notice"
            visible: composer.controller !== null && composer.controller.notice.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, composer._width)
            bottomPadding: 5
            text: composer.controller ? composer.controller.notice : ""
            wrapMode: Text.Wrap
            font: OrvexTextStyles.style(11.5, Font.Normal).font
            color: OrvexTheme.palette.danger
        }

        // A refused send: why, and the ways on (sign in, or a model of one's own).
        Column {
            objectName: "agent-composer-refusal"
            visible: composer.controller !== null && composer.controller.refusal.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: composer._width
            bottomPadding: 8
            spacing: 6
            Text {
                objectName: "agent-composer-refusal-text"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: composer.controller ? composer.controller.refusal : ""
                wrapMode: Text.Wrap
                font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.4).font
                lineHeight: 1.4
                color: OrvexTheme.palette.danger
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                WorkbenchPillButton {
                    objectName: "agent-refusal-sign-in"
                    visible: composer.controller !== null && composer.controller.canSignIn
                    label: "登录"
                    icon: 0xE10D // log-in
                    variant: WorkbenchPillVariant.Primary
                    onPressed: () => composer.controller.signIn()
                }
                WorkbenchPillButton {
                    objectName: "agent-refusal-settings"
                    label: "Agent 设置"
                    icon: 0xE154 // settings
                    variant: WorkbenchPillVariant.Neutral
                    onPressed: () => composer.controller.requestSettings()
                }
            }
        }

        Rectangle {
            id: tray
            objectName: "agent-composer-attachments"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(composer._width - 40, 0)
            height: composer._expanded && composer._hasAttachments ? 60 : 0
            color: OrvexTheme.palette.fill
            border.width: height > 0 ? 1 : 0
            border.color: OrvexTheme.palette.border
            radius: 16
            clip: true
            Behavior on height { NumberAnimation { duration: composer._sizeMs; easing.type: composer._sizeEasing } }
            Behavior on width { NumberAnimation { duration: composer._sizeMs; easing.type: composer._sizeEasing } }

            // Square bottom corners: the surface continues below.
            Rectangle {
                id: topLeftRadiusShim
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Math.min(16, parent.height)
                color: parent.color
            }

            Flickable {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.topMargin: 8
                anchors.rightMargin: 8
                anchors.bottomMargin: 4
                contentWidth: chips.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    spacing: 6
                    Repeater {
                        model: composer.controller ? composer.controller.attachments : []
                        AgentAttachmentChip {
                            required property var modelData
                            attachment: modelData
                            onRemove: () => composer.controller.removeAttachment(modelData.id)
                        }
                    }
                }
            }
        }

        Rectangle {
            id: surface
            objectName: "agent-composer-surface"
            width: composer._width
            height: composer._expanded ? composer._textAreaHeight + 48 : 48
            radius: 24
            color: AgentConversationStyle.raisedFill
            border.width: 1
            border.color: AgentConversationStyle.raisedBorder
            clip: true
            Behavior on height { NumberAnimation { duration: composer._sizeMs; easing.type: composer._sizeEasing } }
            Behavior on width { NumberAnimation { duration: composer._sizeMs; easing.type: composer._sizeEasing } }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onPressed: mouse => {
                    mouse.accepted = false
                    if (!composer.controller)
                        return
                    if (composer._expanded)
                        input.forceInputFocus()
                    else
                        composer.controller.expand()
                }
            }

            Item {
                objectName: "agent-composer-input-row"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: Math.max(composer._textAreaHeight, 48)
                opacity: composer._expanded ? 1 : 0
                enabled: composer._expanded
                Behavior on opacity { NumberAnimation { duration: composer._fadeMs } }

                OrvexTextField {
                    id: input
                    anchors.fill: parent
                    controller: composer.controller ? composer.controller.textController : null
                    inputKey: "agent-composer-input"
                    hintText: composer.controller ? composer.controller.hint : ""
                    enabled: composer.controller !== null && composer.controller.connected
                    expands: true
                    maxLines: null
                    style: composer._textStyle
                    hintStyle: composer._hintStyle
                    contentPadding: ({ left: 16, top: 13, right: 48, bottom: 13 })
                    fillColor: "transparent"
                    borderColor: "transparent"
                    focusedBorderColor: "transparent"
                    // After the change settles: losing focus may itself come from collapsing.
                    onHasFocusChanged: Qt.callLater(() => { if (composer.controller) composer.controller.focusChanged(input.hasFocus) })
                    onInputChanged: if (composer.controller) composer.controller.attachEditor(input.input)
                }
            }

            Text {
                objectName: "agent-composer-prompt"
                x: 16
                width: parent.width - 16 - 48
                height: 48
                verticalAlignment: Text.AlignVCenter
                text: composer.controller ? composer.controller.hint : ""
                elide: Text.ElideRight
                font: composer._hintStyle.font
                color: OrvexTheme.palette.textTertiary
                opacity: composer._expanded ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: composer._fadeMs } }
            }

            Item {
                id: toolbar
                objectName: "agent-composer-toolbar"
                x: 12
                width: parent.width - 12 - 48
                height: 32
                y: parent.height - 8 - height + (composer._expanded ? 0 : height * 0.4)
                opacity: composer._expanded ? 1 : 0
                enabled: composer._expanded
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: composer._fadeMs } }
                Behavior on y {
                    NumberAnimation {
                        duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(300)
                        easing.type: Easing.OutBack
                    }
                }

                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    OrvexCompactMenuButton {
                        objectName: "agent-model-menu"
                        anchors.verticalCenter: parent.verticalCenter
                        label: composer.controller ? composer.controller.modelLabel : ""
                        tooltip: "选择模型"
                        maxWidth: 132
                        menuWidth: 250
                        menuEnabled: composer.controller !== null && !composer.controller.running
                        entries: {
                            const rows = [{ header: true, label: "OpenAI", trailingLabel: "1x", enabled: false }]
                            const models = composer.controller ? composer.controller.modelMenuEntries : []
                            for (let i = 0; i < models.length; ++i) {
                                const m = models[i]
                                rows.push(m.openSettings
                                    ? { value: m, label: m.label, icon: 0xE06F, dividerBefore: true }
                                    : { value: m, label: m.label, selected: m.selected })
                            }
                            return rows
                        }
                        onOpenChanged: open => composer.controller.popoverChanged(open)
                        onSelected: value => composer.controller.chooseModelEntry(value)
                    }
                    AgentReasoningSetting {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: composer.controller !== null && composer.controller.reasoningShown
                        controller: composer.controller
                    }
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AgentContextRing {
                        anchors.verticalCenter: parent.verticalCenter
                        controller: composer.controller
                    }
                    Item {
                        objectName: "agent-composer-primary-actions"
                        width: 28
                        height: 28
                        AgentComposerAddMenu {
                            anchors.fill: parent
                            controller: composer.controller
                        }
                    }
                }
            }

            AgentComposerSendButton {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 8
                anchors.bottomMargin: 8
                controller: composer.controller
            }
        }
    }

    Component {
        id: settingsDialogView
        AgentSettingsDialog {}
    }
    onControllerChanged: if (controller) controller.setSettingsDialogView(settingsDialogView)
    Component.onCompleted: if (controller) controller.setSettingsDialogView(settingsDialogView)
}
