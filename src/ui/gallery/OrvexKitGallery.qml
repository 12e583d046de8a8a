import QtQuick
import OrvexDeck

// Every control of the UI kit in its states, side by side, for people to check the
// looks (light, dark, high contrast) and for the kit's frame-time benchmark. Not shown
// in the product. Pointer states (hovered, pressed) cannot be forced from outside a
// control, so each control shows its enabled, disabled, selected, busy, focused and
// value states.
Rectangle {
    id: gallery

    // Keyboard focus for the control that shows its focus ring.
    property bool showFocus: true

    readonly property var letters: [
        { value: "a", label: "ESP32-S3" },
        { value: "b", label: "STM32F103", selected: true },
        { value: "c", label: "删除固件", destructive: true, icon: 0xE1B2 },
    ]
    readonly property var menuEntries: [
        { value: "h", label: "最近使用", header: true, trailingLabel: "3" },
        { value: "a", label: "ESP32-S3", icon: 0xE0F9 },
        { value: "b", label: "STM32F103", selected: true },
        { value: "x", label: "不可用", enabled: false },
        { value: "c", label: "删除固件", destructive: true, dividerBefore: true },
    ]
    readonly property var noop: () => {}

    objectName: "orvex-kit-gallery"
    width: 1600
    height: 1000
    color: OrvexTheme.palette.canvas

    Component.onCompleted: {
        if (showFocus)
            focusedButton.forceActiveFocus()
    }

    component Caption: Text {
        font: OrvexTextStyles.style(11.5, Font.DemiBold).font
        color: OrvexTheme.palette.textTertiary
    }
    component Panel: Column {
        width: 380
        spacing: 8
    }

    Flow {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        flow: Flow.TopToBottom

        Panel {
            Caption { text: "按钮" }
            Row {
                spacing: 6
                OrvexActionButton { label: "主要"; onPressed: gallery.noop }
                OrvexActionButton { label: "次要"; role: OrvexActionRole.Secondary; onPressed: gallery.noop }
                OrvexActionButton { label: "删除"; role: OrvexActionRole.Destructive; icon: 0xE1B2; onPressed: gallery.noop }
                OrvexActionButton { label: "禁用" }
            }
            Row {
                spacing: 6
                OrvexActionButton {
                    id: focusedButton
                    label: "焦点"
                    appearance: OrvexActionAppearance.Outlined
                    onPressed: gallery.noop
                }
                OrvexActionButton { label: "轮廓"; appearance: OrvexActionAppearance.Outlined; role: OrvexActionRole.Secondary; onPressed: gallery.noop }
                OrvexActionButton { label: "禁用"; appearance: OrvexActionAppearance.Outlined }
                OrvexActionButton { label: "朴素"; appearance: OrvexActionAppearance.Plain; icon: 0xE0F9; onPressed: gallery.noop }
            }
            Row {
                spacing: 6
                OrvexActionButton { label: "保存中"; busy: true; onPressed: gallery.noop }
                OrvexActionButton {
                    label: "下载"
                    busy: true
                    icon: 0xE226
                    iconPosition: OrvexButtonIconPosition.Trailing
                    appearance: OrvexActionAppearance.Outlined
                    onPressed: gallery.noop
                }
                OrvexRetryButton { onPressed: gallery.noop }
            }
            Row {
                spacing: 6
                OrvexWizardNavButton { label: "上一步"; icon: 0xE06E; forward: false; onPressed: gallery.noop }
                OrvexWizardNavButton { label: "下一步"; icon: 0xE06F; forward: true; onPressed: gallery.noop }
            }
            Row {
                spacing: 6
                OrvexWizardNavButton { label: "下一步"; forward: true }
                OrvexWizardNavButton { label: "完成"; forward: true; busy: true; onPressed: gallery.noop }
            }
            Row {
                spacing: 6
                OrvexIconButton { icon: 0xE0F9; tooltip: "信息"; onPressed: gallery.noop }
                OrvexIconButton { icon: 0xE0F9; tooltip: "选中"; selected: true; onPressed: gallery.noop }
                OrvexIconButton { icon: 0xE1B2; tooltip: "删除"; destructive: true; onPressed: gallery.noop }
                OrvexIconButton { icon: 0xE0F9; tooltip: "禁用" }
                OrvexTapTarget {
                    onTap: gallery.noop
                    semanticLabel: "轻触区域"
                    Rectangle { implicitWidth: 60; implicitHeight: 32; radius: 8; color: OrvexTheme.palette.fill }
                }
            }
        }

        Panel {
            Caption { text: "选择控件" }
            Row {
                spacing: 16
                OrvexCheckbox { value: true; label: "记住密码"; onChanged: gallery.noop }
                OrvexCheckbox { value: false; label: "自动登录"; onChanged: gallery.noop }
                OrvexCheckbox { value: true; label: "禁用" }
            }
            OrvexSlider { width: parent.width; min: 0; max: 100; value: 35; onChanged: gallery.noop }
            OrvexSlider { width: parent.width; min: 0; max: 100; value: 70 }
            OrvexSegmentedControl {
                segments: [ { value: "grid", label: "网格", icon: 0 }, { value: "list", label: "列表", icon: 0 },
                            { value: "cam", label: "相机", icon: 0xE0F9 } ]
                value: "list"
                onChanged: gallery.noop
            }
            OrvexSegmentedControl {
                segments: [ { value: "grid", label: "网格", icon: 0 }, { value: "list", label: "列表", icon: 0 } ]
                value: "grid"
            }
            OrvexListRow {
                width: parent.width
                onTap: gallery.noop
                selected: true
                leading: Component { OrvexAtomMark { size: 18; color: OrvexTheme.palette.accent } }
                title: Component { Text { text: "机械臂"; color: OrvexTheme.palette.textPrimary } }
                subtitle: Component { Text { text: "192.168.1.20"; color: OrvexTheme.palette.textTertiary } }
            }
            OrvexListRow {
                width: parent.width
                title: Component { Text { text: "不可用的行"; color: OrvexTheme.palette.textTertiary } }
            }
        }

        Panel {
            Caption { text: "进度与状态" }
            Row {
                spacing: 12
                OrvexSpinner { objectName: "gallery-spinner"; size: 12 }
                OrvexSpinner { size: 18 }
                OrvexSpinner { size: 28; color: OrvexTheme.palette.danger }
            }
            OrvexProgressBar { width: parent.width; height: 4; value: 0.35 }
            OrvexProgressBar { objectName: "gallery-indeterminate"; width: parent.width; height: 4; value: null }
            OrvexProgressBar { width: parent.width; height: 7; value: 1.7 }
            OrvexStatusMessageArea { width: parent.width; height: 40; message: "已连接到设备"; tone: OrvexToastTone.Neutral }
            OrvexStatusMessageArea { width: parent.width; height: 40; message: "烧录完成"; tone: OrvexToastTone.Success }
            OrvexStatusMessageArea { width: parent.width; height: 40; message: "电量不足"; tone: OrvexToastTone.Warning; onDismiss: gallery.noop }
            OrvexStatusMessageArea { width: parent.width; height: 40; message: "连接失败，请检查网络后重试，如果问题持续存在请联系支持"; tone: OrvexToastTone.Error }
            OrvexEmptyState {
                width: parent.width
                height: 150
                icon: 0xE0F9
                title: "暂无设备"
                message: "连接设备后会显示在这里"
                actionLabel: "重试"
                onAction: gallery.noop
            }
        }

        Panel {
            Caption { text: "菜单与选择" }
            OrvexSelect { width: parent.width; label: "芯片"; value: "b"; entries: gallery.letters; onChanged: gallery.noop }
            OrvexSelect { width: parent.width; placeholder: "请选择端口"; value: null; entries: gallery.letters; onChanged: gallery.noop }
            OrvexSelect { width: parent.width; label: "禁用"; value: "a"; entries: gallery.letters }
            Row {
                spacing: 8
                OrvexMenuButton { icon: 0xE0F9; tooltip: "更多"; entries: gallery.letters; onSelected: gallery.noop }
                OrvexMenuButton { icon: 0xE0F9; tooltip: "无菜单"; entries: [] }
                OrvexCompactMenuButton { label: "GPT 模型"; entries: gallery.letters; onSelected: gallery.noop }
                OrvexCompactMenuButton { label: "不可用"; menuEnabled: false; entries: gallery.letters }
            }
            OrvexMenuSurface {
                width: 240
                height: implicitHeight
                entries: OrvexMenuLayout.normalized(gallery.menuEntries)
            }
        }

        Panel {
            Caption { text: "文本输入" }
            OrvexTextField {
                width: parent.width
                label: "设备名称"
                hintText: "输入名称"
                controller: OrvexPlainTextEditingController {}
            }
            OrvexTextField {
                width: parent.width
                controller: OrvexPlainTextEditingController { text: "secret-password" }
                obscureText: true
                suffix: Component { OrvexIconButton { icon: 0xE0F9; tooltip: "显示"; size: 26; iconSize: 15; onPressed: gallery.noop } }
            }
            OrvexTextField {
                width: parent.width
                label: "禁用"
                enabled: false
                controller: OrvexPlainTextEditingController { text: "不可编辑" }
            }
            OrvexTextField {
                width: parent.width
                maxLines: 3
                controller: OrvexPlainTextEditingController { text: "多行文本\n第二行" }
            }
            OrvexDissolveSearchField {
                width: parent.width
                height: 38
                hintText: "搜索产品、版本或控制器"
                controller: OrvexPlainTextEditingController {}
            }
            OrvexDissolveSearchField {
                width: parent.width
                height: 38
                hintText: "搜索固件"
                controller: OrvexPlainTextEditingController { text: "esp32" }
            }
            OrvexCodeEditorField {
                width: parent.width
                height: 90
                controller: OrvexPlainTextEditingController { text: "import time\nwhile True:\n    print(time.time())" }
            }
        }

        Panel {
            Caption { text: "对话框" }
            Item {
                width: parent.width
                height: 210
                clip: true
                OrvexDialog {
                    title: Component {
                        Row {
                            spacing: 10
                            OrvexDialogTitleIcon { icon: 0xE1B2 }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "删除文件"
                                font: OrvexTextStyles.style(18, Font.DemiBold).font
                                color: OrvexTheme.palette.textPrimary
                            }
                        }
                    }
                    body: Component {
                        Text {
                            text: "确定删除 main.py 吗？此操作无法撤销。"
                            wrapMode: Text.Wrap
                            color: OrvexTheme.palette.textSecondary
                            font: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5).font
                        }
                    }
                    actions: [
                        OrvexDialogAction { label: "取消"; role: OrvexActionRole.Secondary; onPressed: gallery.noop },
                        OrvexDialogAction { label: "删除"; role: OrvexActionRole.Destructive; onPressed: gallery.noop },
                        OrvexDialogAction { label: "保存中"; role: OrvexActionRole.Primary; busy: true; onPressed: gallery.noop }
                    ]
                }
            }
            Item {
                width: parent.width
                height: 70
                clip: true
                OrvexToastView { message: "已保存到设备"; tone: OrvexToastTone.Success; duration: 2147483647 }
            }
        }

        Panel {
            Caption { text: "窗口与品牌" }
            Item {
                width: parent.width
                height: 36
                OrvexMacWindowDragArea { anchors.fill: parent }
                OrvexMacWindowControls { x: 30; y: 6 }
            }
            Row {
                spacing: 16
                OrvexLogoMark { size: 48 }
                OrvexLogoMark { size: 24 }
                OrvexAtomMark { size: 18; color: OrvexTheme.palette.textTertiary }
                OrvexAtomMark { size: 18; color: OrvexTheme.palette.accent }
            }
            Item {
                width: parent.width
                height: 110
                OrvexGlassBackground { anchors.fill: parent }
                OrvexStrands {
                    objectName: "gallery-strands"
                    x: 8
                    y: 7
                    width: 288
                    height: 96
                }
            }
            OrvexModalScrim {
                width: parent.width
                height: 40
                progress: 1
                source: null
            }
        }
    }
}
