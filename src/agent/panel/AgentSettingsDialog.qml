import QtQuick
import OrvexDeck

// The agent's model settings over the draft controller: protocol, address, model,
// reasoning, context window, key and the Responses tools; a connection test of the
// draft; "保存" closes with true and the opener takes the draft.
OrvexDialog {
    id: dialog

    property AgentSettingsDialogController controller: null

    objectName: "agent-settings-dialog"
    titleText: "Agent 设置"
    maxWidth: 478
    readonly property bool _testing: controller !== null && controller.testing
    readonly property var _caption: OrvexTextStyles.style(12, Font.Normal)

    body: Component {
        Column {
            width: 430
            spacing: 0

            OrvexSelect {
                objectName: "agent-settings-protocol"
                width: parent.width
                label: "API 协议"
                fieldHeight: 40
                value: dialog.controller.protocol
                entries: dialog.controller.protocolOptions.map(o => ({ value: o.value, label: o.label,
                                                                      selected: o.value === dialog.controller.protocol }))
                onChanged: dialog._testing ? null : value => dialog.controller.protocol = value
            }
            Item { width: 1; height: 5 }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.controller.protocolDescription
                font: dialog._caption.font
                color: OrvexTheme.palette.textTertiary
            }
            Item { width: 1; height: 12 }
            OrvexTextField {
                width: parent.width
                inputKey: "agent-settings-endpoint"
                label: "模型地址"
                hintText: dialog.controller.endpointHint
                enabled: !dialog._testing
                controller: OrvexPlainTextEditingController { id: endpoint; text: dialog.controller.endpoint }
                onChanged: text => dialog.controller.endpoint = text
            }
            Item { width: 1; height: 12 }
            OrvexTextField {
                width: parent.width
                inputKey: "agent-settings-model"
                label: "模型名称"
                hintText: "填写服务提供方使用的模型名"
                enabled: !dialog._testing
                controller: OrvexPlainTextEditingController { text: dialog.controller.model }
                onChanged: text => dialog.controller.model = text
            }
            Item { width: 1; height: 12; visible: dialog.controller.reasoningShown }
            OrvexSelect {
                objectName: dialog.controller.reasoningKey
                visible: dialog.controller.reasoningShown
                width: parent.width
                label: "思考强度"
                fieldHeight: 40
                value: dialog.controller.reasoningEffort
                entries: dialog.controller.reasoningOptions.map(o => ({ value: o.value, label: o.label,
                                                                       selected: o.value === dialog.controller.reasoningEffort }))
                onChanged: dialog._testing ? null : value => dialog.controller.reasoningEffort = value
            }
            Item { width: 1; height: 5; visible: dialog.controller.reasoningShown }
            Text {
                visible: dialog.controller.reasoningShown
                width: parent.width
                wrapMode: Text.Wrap
                text: "较高档位会进行更充分的分析，同时增加响应时间和模型用量。"
                font: dialog._caption.font
                color: OrvexTheme.palette.textTertiary
            }
            Item { width: 1; height: 12 }
            OrvexSelect {
                objectName: "agent-settings-context-window"
                width: parent.width
                label: "上下文窗口"
                fieldHeight: 40
                value: dialog.controller.contextWindowTokens
                entries: dialog.controller.contextWindowOptions.map(o => ({ value: o.value, label: o.label,
                                                                           selected: o.value === dialog.controller.contextWindowTokens }))
                onChanged: dialog._testing ? null : value => dialog.controller.contextWindowTokens = value
            }
            Item { width: 1; height: 5 }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: "达到上限前会自动压缩较早的模型上下文，屏幕上的完整对话不会被删除。"
                font: dialog._caption.font
                color: OrvexTheme.palette.textTertiary
            }
            Item { width: 1; height: 12 }
            Item {
                width: parent.width
                height: keyField.height
                OrvexTextField {
                    id: keyField
                    width: parent.width
                    inputKey: "agent-settings-key"
                    label: "API Key"
                    hintText: "可留空，用于不需要密钥的本地模型"
                    obscureText: !dialog.controller.keyVisible
                    enabled: !dialog._testing
                    controller: OrvexPlainTextEditingController { text: dialog.controller.apiKey }
                    onChanged: text => dialog.controller.apiKey = text
                }
                OrvexIconButton {
                    objectName: "agent-settings-key-visibility"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    size: 32
                    iconSize: 17
                    icon: dialog.controller.keyVisible ? 0xE0BB : 0xE0BA
                    tooltip: dialog.controller.keyVisible ? "隐藏密钥" : "显示密钥"
                    onPressed: () => dialog.controller.keyVisible = !dialog.controller.keyVisible
                }
            }
            Column {
                visible: dialog.controller.toolsShown
                width: parent.width
                Item { width: 1; height: 14 }
                Text {
                    text: "模型内建工具"
                    font: OrvexTextStyles.style(13, Font.DemiBold).font
                    color: OrvexTheme.palette.textSecondary
                }
                Item { width: 1; height: 5 }
                Repeater {
                    model: dialog.controller.providerTools
                    ProductCheckboxRow {
                        required property var modelData
                        objectName: "agent-settings-tool-" + modelData.name
                        width: parent.width
                        title: modelData.label
                        subtitle: modelData.description
                        value: modelData.checked
                        onChanged: dialog._testing ? null : checked => dialog.controller.setProviderTool(modelData.tool, checked)
                    }
                }
                Item { width: 1; height: 8; visible: dialog.controller.vectorStoresShown }
                OrvexTextField {
                    visible: dialog.controller.vectorStoresShown
                    width: parent.width
                    inputKey: "agent-settings-vector-stores"
                    label: "向量库 ID"
                    hintText: "文件搜索需要；多个 ID 用逗号或换行分隔"
                    enabled: !dialog._testing
                    controller: OrvexPlainTextEditingController { text: dialog.controller.vectorStores }
                    onChanged: text => dialog.controller.vectorStores = text
                }
            }
            Item { width: 1; height: 10 }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: "模型地址和名称仅保存在本机；API Key 由系统安全凭据库保护，不会写入配置文件或 OrvexDeck 服务器。"
                font: dialog._caption.font
                color: OrvexTheme.palette.textTertiary
            }
            Item { width: 1; height: 10; visible: dialog.controller.testMessage.length > 0 }
            Row {
                objectName: "agent-settings-test-message"
                visible: dialog.controller.testMessage.length > 0
                width: parent.width
                spacing: 7
                readonly property color tone: dialog.controller.testSucceeded ? OrvexTheme.palette.success
                                                                              : OrvexTheme.palette.danger
                Text {
                    font.family: OrvexIcons.family
                    font.pixelSize: 17
                    text: OrvexIcons.glyph(dialog.controller.testSucceeded ? 0xE06C : 0xE077)
                    color: parent.tone
                }
                Text {
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    text: dialog.controller.testMessage
                    font: OrvexTextStyles.style(12, Font.Normal, 0, 1.4).font
                    lineHeight: 1.4
                    color: parent.tone
                }
            }
        }
    }

    actions: [
        OrvexDialogAction {
            objectName: "agent-settings-test"
            label: dialog._testing ? "正在测试" : "测试连接"
            busy: dialog._testing
            role: OrvexActionRole.Secondary
            onPressed: dialog._testing ? null : () => dialog.controller.requestTest()
        },
        OrvexDialogAction {
            objectName: "agent-settings-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: dialog._testing ? null : () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: "agent-settings-save"
            label: "保存"
            role: OrvexActionRole.Primary
            onPressed: dialog._testing ? null : () => OrvexModalRoute.close(true)
        }
    ]
}
