import QtQuick
import QtQuick.Layouts
import OrvexDeck

// The workspace's per-device settings (layout and auto-save). open() shows the dialog
// and returns its route; every change takes effect and is stored at once, and the
// dialog always shows the session's current values, disabled while it is busy.
Item {
    id: settings

    property QtObject session: null

    visible: false

    function open() {
        return OrvexModalHost.showOrvexDialog(dialog, {})
    }

    Component {
        id: dialog
        OrvexDialog {
            id: card
            objectName: "code-workspace-settings-dialog"
            titleText: "Code 工作区设置"
            maxWidth: 640

            readonly property CodeWorkspaceSettingsModel prefs: CodeWorkspaceSettingsModel {
                session: settings.session
            }

            body: Component {
                ColumnLayout {
                    spacing: 10
                    Text {
                        Layout.fillWidth: true
                        text: "设置只保存在本机。"
                        font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.4).font
                        color: OrvexTheme.palette.textSecondary
                    }
                    WorkbenchSectionHeader { Layout.fillWidth: true; title: "布局" }
                    OrvexSegmentedControl {
                        objectName: "code-layout-picker"
                        segments: [
                            { value: "classic", label: "经典布局", icon: 0xE1C1 }, // layout-dashboard
                            { value: "vscode", label: "编辑器布局", icon: 0xE093 }  // code
                        ]
                        value: card.prefs.layoutMode
                        onChanged: card.prefs.busy ? null : mode => card.prefs.setLayoutMode(mode)
                    }
                    Text {
                        objectName: "code-layout-description"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: card.prefs.layoutMode === "vscode" ? "文件树固定在左侧，编辑器和终端集中在主区域。"
                                                                 : "文件、编辑器和终端按工作区分区显示。"
                        font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.4).font
                        color: OrvexTheme.palette.textTertiary
                    }
                    WorkbenchSectionHeader { Layout.fillWidth: true; title: "编辑器" }
                    WorkbenchGroupedList {
                        Layout.fillWidth: true
                        // The row takes the tap: a row's own pointer area lies over its
                        // trailing view, so the whole row switches auto-save.
                        WorkbenchListRow {
                            icon: 0xE14D // save
                            title: "自动保存"
                            subtitle: "停止输入后自动写回设备文件。"
                            onTap: card.prefs.busy ? null : () => card.prefs.setAutoSave(!card.prefs.autoSave)
                            trailing: Component {
                                WorkbenchToggle {
                                    objectName: "code-settings-auto-save"
                                    value: card.prefs.autoSave
                                    onChanged: card.prefs.busy ? null : on => card.prefs.setAutoSave(on)
                                }
                            }
                        }
                    }
                }
            }
            actions: [
                OrvexDialogAction {
                    objectName: "code-settings-done"
                    label: "完成"
                    role: OrvexActionRole.Primary
                    onPressed: () => OrvexModalRoute.close()
                }
            ]
        }
    }
}
