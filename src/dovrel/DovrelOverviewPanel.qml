import QtQuick
import OrvexDeck

// The humanoid's "概览": identity, the robot's type values (three editable), its two
// services with switches, and its network with the hotspot and Wi-Fi buttons and the
// hotspot password a switch writes for a robot without one (kept in the keychain). Everything
// goes over the robot's own SSH login through the panel's DovrelSystemController; the
// values are read again each time the panel is shown.
Item {
    id: panel

    property string host: ""
    property string username: ""
    property string password: ""
    property string productName: ""
    readonly property DovrelSystemController system: controller

    objectName: "dovrel-overview-panel"

    function refreshWhenShown() {
        if (visible && width > 0 && !shownBefore) {
            shownBefore = true
            controller.refresh()
        }
    }
    property bool shownBefore: false
    onVisibleChanged: {
        if (!visible)
            shownBefore = false
        refreshWhenShown()
    }
    onWidthChanged: refreshWhenShown()
    Component.onCompleted: refreshWhenShown()

    function shown(value) { return value.length > 0 ? value : "—" }

    function editConfig(key, value, label) {
        const route = OrvexModalHost.showOrvexTextPrompt({ title: "编辑" + label, hint: label, confirmLabel: "保存",
                                                          initialValue: value })
        route.whenFinished(result => {
            if (result !== undefined && result !== null && panel.visible)
                controller.setConfig(key, result, label)
        })
    }

    function promptStaWifi() {
        const route = OrvexModalHost.showOrvexDialog(staDialog, {})
        route.whenFinished(result => {
            if (result !== undefined && result !== null && panel.visible)
                controller.switchToSta(result.ssid, result.password)
        })
    }

    function promptHotspotPassword() {
        const route = OrvexModalHost.showOrvexDialog(hotspotDialog, {})
        route.whenFinished(result => {
            if (result !== undefined && result !== null && panel.visible)
                controller.saveHotspotPassword(result)
        })
    }

    DovrelSystemController {
        id: controller
        host: panel.host
        username: panel.username
        password: panel.password
    }

    Component {
        id: staDialog
        DovrelStaWifiDialog { system: controller }
    }

    Component {
        id: hotspotDialog
        DovrelHotspotPasswordDialog { system: controller }
    }

    readonly property var features: {
        const editable = !controller.busy
        return [
            { icon: 0xE0A9, label: "机型（点按修改）", value: shown(controller.machineType),
              onTap: editable ? () => panel.editConfig("MACHINE_TYPE", controller.machineType, "机型") : null },
            { icon: 0xE0F0, label: "固件版本", value: shown(controller.firmware), onTap: null },
            { icon: 0xE55A, label: "语音语言（点按修改）", value: shown(controller.asrLanguage),
              onTap: editable ? () => panel.editConfig("ASR_LANGUAGE", controller.asrLanguage, "语音语言") : null },
            { icon: 0xE10A, label: "麦克风（点按修改）", value: shown(controller.micType),
              onTap: editable ? () => panel.editConfig("MIC_TYPE", controller.micType, "麦克风") : null },
        ]
    }

    Item {
        objectName: "dovrel-overview-empty"
        anchors.fill: parent
        visible: !controller.hasInfo

        OrvexSpinner {
            anchors.centerIn: parent
            visible: controller.loading
        }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: !controller.loading
            spacing: 12
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: OrvexIcons.glyph(0xE0A9)
                font.family: OrvexIcons.family
                font.pixelSize: 30
                color: OrvexTheme.palette.textTertiary
            }
            Text {
                objectName: "dovrel-overview-failure"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.error.length > 0 ? controller.error : "暂无设备信息"
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            OrvexRetryButton {
                objectName: "dovrel-overview-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                onPressed: () => controller.refresh()
            }
        }
    }

    ProductOverviewLayout {
        objectName: "dovrel-overview-cards"
        anchors.fill: parent
        visible: controller.hasInfo

        ProductOverviewIdentityCard {
            title: panel.productName
            titleKey: "dovrel-identity-title"
            subtitle: panel.host
        }

        ProductOverviewFeatureGrid {
            objectName: "dovrel-feature-grid"
            features: panel.features
        }

        ProductOverviewCard {
            objectName: "dovrel-service-card"
            icon: 0xE139
            title: "服务"
            Column {
                width: parent.width
                spacing: 4
                Repeater {
                    model: [
                        { unit: "dovrel.service", title: "玩法服务",
                          subtitle: "开启时可使用手机 APP 体验，使用动作控制时请关闭", icon: 0xE412 },
                        { unit: "wifi.service", title: "网络服务", subtitle: "wifi.service", icon: 0xE5AE },
                    ]
                    delegate: WorkbenchListRow {
                        id: serviceRow
                        required property var modelData
                        readonly property bool active: modelData.unit === "dovrel.service"
                                                       ? controller.mainServiceActive : controller.wifiServiceActive
                        objectName: "dovrel-service-" + modelData.unit
                        width: parent.width
                        icon: modelData.icon
                        title: modelData.title
                        subtitle: modelData.subtitle
                        trailing: Component {
                            Row {
                                spacing: 10
                                Text {
                                    objectName: "dovrel-service-status-" + serviceRow.modelData.unit
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: serviceRow.active ? "运行中" : "已停止"
                                    font.pixelSize: 12
                                    color: serviceRow.active ? OrvexTheme.palette.success : OrvexTheme.palette.textTertiary
                                }
                                WorkbenchToggle {
                                    objectName: "dovrel-service-toggle-" + serviceRow.modelData.unit
                                    anchors.verticalCenter: parent.verticalCenter
                                    value: serviceRow.active
                                    onChanged: controller.busy ? null
                                               : on => controller.serviceAction(serviceRow.modelData.unit,
                                                                                on ? "start" : "stop")
                                }
                            }
                        }
                    }
                }
            }
        }

        ProductOverviewCard {
            objectName: "dovrel-network-card"
            icon: controller.wifiMode === "ap" ? 0xE3E4 : 0xE5AE
            title: "网络"
            Column {
                width: parent.width
                spacing: 10
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        objectName: "dovrel-wifi-mode"
                        text: controller.wifiMode === "ap" ? "热点模式（AP）"
                              : controller.wifiMode === "sta" ? "Wi-Fi 模式（STA）" : "未知"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                    }
                    Text {
                        visible: controller.wifiConnection.length > 0
                        anchors.baseline: parent.children[0].baseline
                        width: Math.max(0, parent.width - parent.children[0].width - 8)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: controller.wifiConnection
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textSecondary
                    }
                }
                Repeater {
                    model: [
                        { caption: "有线（eth0）", value: controller.ethAddress, key: "dovrel-eth" },
                        { caption: "无线（wlan0）", value: controller.wlanAddress, key: "dovrel-wlan" },
                    ]
                    delegate: Row {
                        required property var modelData
                        Text {
                            width: 110
                            text: modelData.caption
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textSecondary
                        }
                        Text {
                            objectName: modelData.key
                            text: modelData.value.length > 0 ? modelData.value : "未连接"
                            font.family: Qt.platform.os === "osx" ? "Menlo" : "monospace"
                            font.pixelSize: 13
                            color: OrvexTheme.palette.textPrimary
                        }
                    }
                }
                Row {
                    spacing: 10
                    WorkbenchPillButton {
                        objectName: "dovrel-switch-ap"
                        label: "热点模式"
                        icon: 0xE3E4
                        variant: controller.wifiMode === "ap" ? WorkbenchPillVariant.Primary : WorkbenchPillVariant.Neutral
                        busy: controller.busy
                        onPressed: !controller.busy && controller.wifiMode !== "ap" ? () => controller.switchToAp() : null
                    }
                    WorkbenchPillButton {
                        objectName: "dovrel-switch-sta"
                        label: "连接 Wi-Fi"
                        icon: 0xE5AE
                        variant: controller.wifiMode === "sta" ? WorkbenchPillVariant.Primary : WorkbenchPillVariant.Neutral
                        busy: controller.busy
                        onPressed: !controller.busy ? () => panel.promptStaWifi() : null
                    }
                    WorkbenchPillButton {
                        objectName: "dovrel-hotspot-password"
                        label: "热点密码"
                        icon: 0xE10B
                        variant: WorkbenchPillVariant.Neutral
                        onPressed: !controller.busy ? () => panel.promptHotspotPassword() : null
                    }
                }
            }
        }

        Text {
            objectName: "dovrel-overview-line"
            visible: text.length > 0
            text: controller.error.length > 0 ? controller.error : controller.notice
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: controller.error.length > 0 ? OrvexTheme.palette.danger : OrvexTheme.palette.textSecondary
        }
    }

    OrvexIconButton {
        objectName: "dovrel-overview-refresh"
        anchors.top: parent.top
        anchors.topMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 18
        icon: 0xE145
        tooltip: "刷新"
        onPressed: !controller.loading && !controller.busy ? () => controller.refresh() : null
    }
}
