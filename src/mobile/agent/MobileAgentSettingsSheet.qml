import QtQuick
import OrvexDeck

// The model settings on the phone modal sheet (the iOS popup or the Android bottom
// sheet): address, model, key, protocol, effort, the provider's tools, context window,
// the connection test and "保存", which closes the sheet with the draft. Nothing reaches
// the session before "保存".
Item {
    id: sheet

    property bool isIOS: false
    property MobileAgentSettingsSheetController controller: null

    readonly property color labelColor: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.navigationLabel
    readonly property color rowFill: isIOS ? MobileTheme.ios.tertiarySystemFill : MobileTheme.material.containerHighest
    readonly property color success: isIOS ? MobileTheme.ios.systemGreen : MobileTheme.material.scheme.primary
    readonly property color error: isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
    readonly property color accent: isIOS ? (MobileTheme.dark ? "#0A84FF" : "#007AFF") : MobileTheme.material.scheme.primary

    objectName: "mobile-agent-settings-sheet"
    implicitHeight: body.item ? body.item.implicitHeight : 0

    // One labelled one-line field over a text of the draft.
    component SheetField: Column {
        id: field
        property string label
        property string hint
        property string textKey
        property bool obscure: false
        property Component suffix: null
        width: sheet.width - 32
        topPadding: 10
        spacing: 5
        Text {
            text: field.label
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: sheet.labelColor
        }
        OrvexTextField {
            objectName: field.objectName + "-field"
            inputKey: field.objectName + "-input"
            width: parent.width
            controller: editing
            hintText: field.hint
            obscureText: field.obscure
            enableSuggestions: !field.obscure
            autocorrect: false
            style: OrvexTextStyles.style(14, Font.Normal)
            fillColor: sheet.rowFill
            borderColor: "transparent"
            focusedBorderColor: sheet.accent
            borderRadius: 10
            contentPadding: { "left": 11, "top": 10, "right": 11, "bottom": 10 }
            suffix: field.suffix
        }
        OrvexPlainTextEditingController {
            id: editing
            Component.onCompleted: text = sheet.controller[field.textKey]
            onTextChanged: if (sheet.controller[field.textKey] !== text) sheet.controller[field.textKey] = text
        }
    }

    // A row that opens a chooser: the label, the value and a chevron.
    component ChoiceRow: OrvexTapTarget {
        id: row
        property string label
        property string value
        property var action: null
        width: sheet.width - 32
        implicitHeight: 42
        semanticLabel: label
        borderRadius: 10
        pressedScale: 1
        pointerExitCancelsPress: true
        onTap: action
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: sheet.isIOS ? sheet.rowFill : "transparent"
            border.width: sheet.isIOS ? 0 : 1
            border.color: MobileTheme.material.scheme.outline
        }
        Text {
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            font.pixelSize: 13
            color: sheet.secondary
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: row.objectName + "-value"
                anchors.verticalCenter: parent.verticalCenter
                text: row.value
                font.pixelSize: 13
                color: sheet.labelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: sheet.isIOS ? 15 : 20
                text: OrvexIcons.glyph(sheet.isIOS ? 0xE06F : 0xE06D) // chevron-right, chevron-down
                color: sheet.secondary
            }
        }
    }

    // Made once the sheet has its draft (the modal sheet hands it in after creating the view).
    Loader {
        id: body
        width: sheet.width
        active: sheet.controller !== null
        sourceComponent: Column {
            leftPadding: 16
            rightPadding: 16
            topPadding: sheet.isIOS ? 14 : 8
            bottomPadding: 16
            spacing: 0

            Item {
                width: sheet.width - 32
                height: 32
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Agent 设置"
                    font.pixelSize: sheet.isIOS ? 20 : 22
                    font.weight: Font.Bold
                    color: sheet.labelColor
                }
                OrvexTapTarget {
                    objectName: "mobile-agent-settings-close"
                    visible: sheet.isIOS
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 30
                    implicitHeight: 30
                    borderRadius: 15
                    semanticLabel: "关闭"
                    onTap: () => OrvexModalRoute.close()
                    Text {
                        anchors.centerIn: parent
                        font.family: OrvexIcons.family
                        font.pixelSize: 24
                        text: OrvexIcons.glyph(0xE084) // circle-x
                        color: sheet.secondary
                    }
                }
            }
            Item { width: 1; height: 2 }

            SheetField {
                objectName: "mobile-agent-settings-endpoint"
                label: "模型地址"
                hint: sheet.controller.endpointHint
                textKey: "endpoint"
            }
            SheetField {
                objectName: "mobile-agent-settings-model"
                label: "模型名称"
                hint: "例如 gpt-5.4-mini"
                textKey: "model"
            }
            SheetField {
                objectName: "mobile-agent-settings-key"
                label: "API Key"
                hint: "可留空，用于不需要密钥的本地服务"
                textKey: "apiKey"
                obscure: !sheet.controller.showKey
                suffix: Component {
                    OrvexTapTarget {
                        objectName: "mobile-agent-settings-key-toggle"
                        implicitWidth: 30
                        implicitHeight: 30
                        semanticLabel: sheet.controller.showKey ? "隐藏密钥" : "显示密钥"
                        onTap: () => { sheet.controller.showKey = !sheet.controller.showKey }
                        Text {
                            anchors.centerIn: parent
                            font.family: OrvexIcons.family
                            font.pixelSize: 17
                            text: OrvexIcons.glyph(sheet.controller.showKey ? 0xE0BB : 0xE0BA) // eye-off, eye
                            color: sheet.secondary
                        }
                    }
                }
            }

            Item { width: 1; height: 10 }
            ChoiceRow {
                objectName: "mobile-agent-settings-protocol"
                label: "API 协议"
                value: sheet.controller.protocolLabel
                action: () => sheet.controller.chooseProtocol()
            }
            Text {
                width: sheet.width - 32
                topPadding: 4
                text: sheet.controller.protocolDescription
                font.pixelSize: 12
                lineHeight: 1.35
                wrapMode: Text.Wrap
                color: sheet.secondary
            }

            Item { width: 1; height: 10; visible: sheet.controller.effortShown }
            ChoiceRow {
                objectName: "mobile-agent-settings-reasoning"
                visible: sheet.controller.effortShown
                label: "思考强度"
                value: sheet.controller.effortLabel
                action: () => sheet.controller.chooseReasoning()
            }

            Column {
                objectName: "mobile-agent-settings-tools"
                visible: sheet.controller.toolsShown
                width: sheet.width - 32
                topPadding: 12
                spacing: 5
                Text {
                    text: "模型内建工具"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: sheet.secondary
                }
                Repeater {
                    model: sheet.controller.providerTools
                    delegate: Rectangle {
                        id: tool
                        required property var modelData
                        objectName: modelData.key
                        width: sheet.width - 32
                        height: Math.max(toolTexts.implicitHeight, toolSwitch.height) + 16
                        radius: 9
                        color: sheet.rowFill
                        Column {
                            id: toolTexts
                            x: 11
                            width: parent.width - 22 - toolSwitch.width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: tool.modelData.label
                                font.pixelSize: 13
                                color: sheet.labelColor
                            }
                            Text {
                                width: parent.width
                                text: tool.modelData.description
                                font.pixelSize: 11
                                lineHeight: 1.3
                                wrapMode: Text.Wrap
                                color: sheet.secondary
                            }
                        }
                        MobileSwitch {
                            id: toolSwitch
                            objectName: tool.modelData.key + "-switch"
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            isIOS: sheet.isIOS
                            checked: tool.modelData.on
                            onToggle: sheet.controller.testing ? null : on => sheet.controller.setProviderTool(tool.modelData.tool, on)
                        }
                    }
                }
                SheetField {
                    objectName: "mobile-agent-settings-vector-stores"
                    visible: sheet.controller.vectorStoresShown
                    topPadding: 6
                    label: "向量库 ID"
                    hint: "文件搜索需要；多个 ID 用逗号或换行分隔"
                    textKey: "vectorStores"
                }
            }

            Item { width: 1; height: 10 }
            ChoiceRow {
                objectName: "mobile-agent-settings-context"
                label: "上下文窗口"
                value: sheet.controller.contextLabel
                action: () => sheet.controller.chooseContextWindow()
            }
            Item { width: 1; height: 8 }

            Text {
                objectName: "mobile-agent-settings-message"
                visible: sheet.controller.testMessage !== ""
                width: sheet.width - 32
                topPadding: 10
                text: sheet.controller.testMessage
                font.pixelSize: 12
                wrapMode: Text.Wrap
                color: sheet.controller.testSucceeded ? sheet.success : sheet.error
            }

            Item { width: 1; height: 14 }
            Row {
                width: sheet.width - 32
                spacing: 8
                OrvexTapTarget {
                    id: testButton
                    objectName: "mobile-agent-settings-test"
                    width: (parent.width - 8) / 2
                    implicitHeight: 44
                    borderRadius: 12
                    semanticLabel: "测试连接"
                    pointerExitCancelsPress: true
                    onTap: sheet.controller.testing ? null : () => sheet.controller.test()
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: sheet.isIOS ? sheet.rowFill : "transparent"
                        border.width: sheet.isIOS ? 0 : 1
                        border.color: MobileTheme.material.scheme.outline
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        MobileActivityIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: sheet.controller.testing
                            isIOS: sheet.isIOS
                            implicitWidth: sheet.isIOS ? 20 : 16
                            strokeWidth: 2
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !sheet.isIOS && !sheet.controller.testing
                            font.family: OrvexIcons.family
                            font.pixelSize: 16
                            text: OrvexIcons.glyph(0xE226) // circle-check
                            color: sheet.accent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !sheet.isIOS || !sheet.controller.testing
                            text: sheet.controller.testing ? "测试中" : "测试连接"
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: sheet.accent
                        }
                    }
                }
                OrvexTapTarget {
                    id: saveButton
                    objectName: "mobile-agent-settings-save"
                    width: (parent.width - 8) / 2
                    implicitHeight: 44
                    borderRadius: 12
                    semanticLabel: "保存"
                    pointerExitCancelsPress: true
                    onTap: sheet.controller.testing ? null : () => OrvexModalRoute.close(true)
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: sheet.accent
                        opacity: saveButton.enabled ? (saveButton.pressed ? 0.85 : 1) : 0.4
                    }
                    Text {
                        anchors.centerIn: parent
                        text: "保存"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }
            }

        }
    }
}
