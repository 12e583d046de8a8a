import QtQuick
import OrvexDeck

// A workbench as a device page would fill it, with placeholder views where other areas
// hand theirs in (the device card surface and the portals).
WorkbenchShell {
    id: shell

    entries: [
        { label: "概览", icon: 0xE0D3, key: "nav-overview" },
        { label: "远程连接", icon: 0xE18F, key: "nav-remote" },
        { label: "代码", icon: 0xE09E, key: "nav-code" },
        { label: "文件传输", icon: 0xE0C9, key: "nav-files" },
        { label: "智能体", icon: 0xE1B2, key: "nav-agent" },
    ]
    selectedIndex: 0
    onSelect: index => shell.selectedIndex = index
    onBack: () => {}
    contentKey: "overview"
    accountName: "离线模式"
    accountDetail: "未登录"
    product: ({ identifier: "DOVREL_PRO", displayName: "Dovrel", imageAsset: "", imageFit: 0 })
    productIsSimulator: true
    productCardSurface: Component {
        Rectangle {
            objectName: "placeholder-card-surface"
            property string title
            property bool emphasized
            implicitHeight: 132
            radius: 12
            color: OrvexTheme.palette.surface
            border.width: 1
            border.color: emphasized ? OrvexTheme.palette.accent : OrvexTheme.palette.border
            Rectangle {
                x: 10; y: 10
                width: parent.width - 20
                height: 86
                radius: 8
                color: OrvexTheme.palette.fill
            }
            Text {
                x: 12; y: 104
                text: parent.title
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
        }
    }
    simBadge: Component {
        ProductStatusPill {
            label: "仿真"
            foreground: OrvexTheme.palette.accent
            background: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.16)
            borderColor: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.4)
        }
    }

    content: Component {
        WorkbenchPanel {
            objectName: "placeholder-overview-panel"
            title: "设备概览"
            trailing: Component {
                Row {
                    spacing: 8
                    ProductStatusPill {
                        label: "已连接"
                        foreground: OrvexTheme.palette.success
                        background: OrvexTheme.palette.successBackground
                        borderColor: OrvexTheme.palette.successBorder
                    }
                    WorkbenchPillButton { label: "重新连接"; icon: 0xE145; variant: WorkbenchPillVariant.Neutral; onPressed: () => {} }
                    WorkbenchPillButton { label: "打开终端"; icon: 0xE18F; onPressed: () => {} }
                }
            }

            Flickable {
                anchors.fill: parent
                contentHeight: column.height
                clip: true

                Column {
                    id: column
                    width: parent.width
                    spacing: 18

                    WorkbenchSegmentedSlider {
                        selectedIndex: 1
                        segmentWidth: 96
                        segments: [
                            { label: "关节", icon: 0xE0D3 },
                            { label: "坐标", icon: 0xE18F },
                            { label: "动作", icon: 0xE09E },
                        ]
                        onChanged: i => {}
                    }
                    WorkbenchSectionHeader {
                        width: parent.width
                        title: "连接设置"
                        actionLabel: "全部"
                        onAction: () => {}
                    }
                    WorkbenchGroupedList {
                        width: parent.width
                        WorkbenchListRow {
                            icon: 0xE18F; title: "自动重连"; subtitle: "断开后每隔 5 秒重试。"
                            trailing: Component { WorkbenchToggle { value: true; onChanged: v => {} } }
                        }
                        WorkbenchListRow {
                            icon: 0xE0D3; title: "仿真模式"; subtitle: "由 MuJoCo 提供的虚拟设备。"
                            trailing: Component { WorkbenchToggle { value: false; onChanged: v => {} } }
                        }
                        WorkbenchListRow {
                            icon: 0xE09E; title: "SSH 登录"; subtitle: "pi@192.168.4.1"; selected: true
                            trailing: Component { WorkbenchPillButton { label: "编辑"; variant: WorkbenchPillVariant.Neutral; onPressed: () => {} } }
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 18
                        ProductGuidedSequence {
                            width: (parent.width - 18) / 2
                            steps: [
                                { title: "连接设备", description: "用 USB 线连接开发板。", state: ProductGuidedStepState.Complete },
                                { title: "选择固件", description: "从固件列表中选择要烧录的版本。", state: ProductGuidedStepState.Active },
                                { title: "开始烧录", description: "烧录完成前请勿断开。", state: ProductGuidedStepState.Pending },
                            ]
                        }
                        Column {
                            width: (parent.width - 18) / 2
                            spacing: 12
                            ProductCheckboxRow {
                                width: parent.width
                                value: true
                                title: "烧录后校验"
                                subtitle: "逐段读回并比对。"
                                onChanged: v => {}
                            }
                            Row {
                                spacing: 0
                                OrvexStepConnector { active: true }
                                OrvexStepConnector { active: false }
                            }
                            ProductLogPanel {
                                width: parent.width
                                initiallyExpanded: true
                                lines: ["连接串口 /dev/ttyUSB0", "同步引导程序…", "写入 0x1000 (12%)"]
                            }
                        }
                    }
                }
            }
        }
    }
}
