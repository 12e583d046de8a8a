import QtQuick
import OrvexDeck

// The humanoid's "遥控": the robot's action groups driven with the mouse (joystick and
// quick actions beside the camera), with the keyboard (W and S walk while held), or a
// reference card of the PS2 gamepad that plugs into the robot. The mode lasts as long
// as the panel. A walk whose key-up or drag end can no longer arrive here (the mode or
// the panel left, focus or the window lost) is stopped; a hidden panel takes no keys.
// A command the robot refused shows its line where it was sent: under the quick actions,
// under the keyboard's hint.
Item {
    id: panel

    property DovrelController controller: null
    property string streamUrl: ""
    // 0 鼠标控制, 1 键盘控制, 2 手柄控制
    property int mode: 0
    readonly property bool windowActive: Window.active
    readonly property DovrelRemoteCommands commands: remoteCommands

    readonly property var keyboardGroups: [
        { title: "行走（长按）", bindings: [{ key: "W", label: "前进", id: "W" }, { key: "S", label: "后退", id: "S" }] },
        { title: "平移", bindings: [{ key: "Q", label: "左移", id: "Q" }, { key: "E", label: "右移", id: "E" }] },
        { title: "转向", bindings: [{ key: "A", label: "左转", id: "A" }, { key: "D", label: "右转", id: "D" }] },
        { title: "姿态", bindings: [{ key: "Space", label: "踏步", id: "Space" }, { key: "Shift", label: "立正", id: "Shift" }] },
        { title: "快捷动作", bindings: [
            { key: "1", label: "挥手", id: "1" }, { key: "2", label: "鞠躬", id: "2" }, { key: "3", label: "扭腰", id: "3" },
            { key: "4", label: "庆祝", id: "4" }, { key: "5", label: "起立", id: "5" }] },
    ]
    readonly property var gamepadGroups: [
        { title: "移动", bindings: [{ key: "左摇杆", label: "方向移动" }] },
        { title: "转向", bindings: [{ key: "L2", label: "左转" }, { key: "R2", label: "右转" }] },
        { title: "踢球", bindings: [
            { key: "L1", label: "左脚踢" }, { key: "R1", label: "右脚踢" }, { key: "□", label: "左踢" }, { key: "○", label: "右踢" }] },
        { title: "动作", bindings: [{ key: "△", label: "挥手" }, { key: "✕", label: "鞠躬" }, { key: "START", label: "立正" }] },
    ]

    objectName: "dovrel-remote-panel"

    DovrelRemoteCommands {
        id: remoteCommands
        controller: panel.controller
    }

    Text {
        id: heading
        objectName: "workbench-panel-title"
        x: 28
        y: 26
        width: panel.width - 56
        elide: Text.ElideRight
        text: "遥控"
        font.pixelSize: 22
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }

    DovrelRemoteModeTabs {
        id: tabs
        x: (panel.width - width) / 2
        y: heading.y + heading.height + 16
        mode: panel.mode
        onChanged: m => { panel.mode = m }
    }

    OrvexFadePageSwitcher {
        id: content
        x: 28
        y: tabs.y + tabs.height + 20
        width: panel.width - 56
        height: Math.max(0, panel.height - y - 24)
        pageKey: panel.mode
        page: panel.mode === 0 ? mouseMode : panel.mode === 1 ? keyboardMode : gamepadMode
        maintainState: false
    }

    Component {
        id: mouseMode
        DovrelMediaSplit {
            id: split
            objectName: "dovrel-remote-mouse"
            sideWidth: 320
            stackedMediaHeight: 240
            breakpoint: 660
            media: DovrelCameraFrame {
                objectName: "dovrel-remote-camera"
                url: panel.streamUrl
                maxWidth: 480
                maxHeight: 480
            }
            side: DovrelScrollColumn {
                spacing: 12
                WorkbenchSectionHeader {
                    width: parent.width
                    title: "方向控制"
                }
                Item {
                    width: parent.width
                    height: 200
                    DovrelJoystick {
                        anchors.horizontalCenter: parent.horizontalCenter
                        commands: remoteCommands
                        // Leaving the mouse mode lets go of a drag at once, not after the fade.
                        enabled: panel.mode === 0
                        onEnabledChanged: if (!enabled) joystick.release()
                    }
                }
                WorkbenchSectionHeader {
                    width: parent.width
                    title: "快捷动作"
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [
                            { label: "左移", icon: 0xE048, action: "left_move_fast" },
                            { label: "右移", icon: 0xE049, action: "right_move_fast" },
                            { label: "踏步", icon: 0xE21E, action: "stepping" },
                            { label: "立正", icon: 0xE21E, action: "stand_slow" },
                            { label: "跌倒起立", icon: 0xE21E, action: "" },
                        ]
                        delegate: WorkbenchPillButton {
                            required property var modelData
                            objectName: "dovrel-remote-quick-" + (modelData.action || "stand_up")
                            label: modelData.label
                            icon: modelData.icon
                            variant: WorkbenchPillVariant.Neutral
                            onPressed: () => {
                                if (modelData.action.length > 0)
                                    remoteCommands.runOnce(modelData.action)
                                else
                                    remoteCommands.standUp()
                            }
                        }
                    }
                }
                // Under the buttons that sent it (the joystick's walks fail here too).
                DovrelErrorText {
                    objectName: "dovrel-remote-error"
                    width: parent.width
                    topPadding: 0
                    controller: panel.controller
                }
            }
        }
    }

    Component {
        id: keyboardMode
        Item {
            id: keys
            objectName: "dovrel-remote-keyboard"
            readonly property DovrelKeyboardState keyboard: keyboardState
            // Keys count only while this page is the panel's shown mode.
            readonly property bool listening: panel.visible && panel.mode === 1

            focus: true

            DovrelKeyboardState {
                id: keyboardState
                commands: remoteCommands
            }

            function takeFocus() {
                if (listening)
                    forceActiveFocus()
            }
            function letGo() { keyboardState.releaseAll() }

            Keys.onPressed: event => {
                event.accepted = keys.listening
                        && keyboardState.keyPressed(event.key, event.modifiers, event.isAutoRepeat)
            }
            Keys.onReleased: event => {
                event.accepted = keys.listening
                        && keyboardState.keyReleased(event.key, event.modifiers, event.isAutoRepeat)
            }
            onActiveFocusChanged: if (!activeFocus) letGo()
            onListeningChanged: listening ? takeFocus() : letGo()
            Component.onCompleted: takeFocus()
            Connections {
                target: panel
                function onWindowActiveChanged() {
                    if (!panel.windowActive)
                        keys.letGo()
                }
            }

            DovrelRemoteModeLayout {
                anchors.fill: parent
                url: panel.streamUrl
                illustration: "qrc:/OrvexDeck/assets/images/dovrel/keyboard.svg"
                title: "按键说明"
                hint: "点击页面任意处获取焦点后，按对应按键即可控制（W / S 长按持续行走）。"
                groups: panel.keyboardGroups
                pressed: keyboardState.pressed
                controller: panel.controller
            }

            // A tap anywhere on the page gives the keys back to it, and goes on to what
            // lies under it.
            MouseArea {
                anchors.fill: parent
                onPressed: mouse => { keys.takeFocus(); mouse.accepted = false }
            }
        }
    }

    Component {
        id: gamepadMode
        DovrelRemoteModeLayout {
            objectName: "dovrel-remote-gamepad"
            url: panel.streamUrl
            illustration: "qrc:/OrvexDeck/assets/images/dovrel/gamepad.svg"
            title: "PS2 手柄按键说明"
            hint: "手柄直接插在机器人上，由其固件读取，此处为按键对照。"
            groups: panel.gamepadGroups
            pressed: []
        }
    }
}
