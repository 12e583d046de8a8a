import QtQuick
import OrvexDeck

// The ROS car's "驾驶" panel: the front camera above, the stick and its read-out below,
// driven by the pointer or W/A/S/D and the arrows. Hidden, unfocused or with the window
// in the background it lets go of every key and stops the car.
Item {
    id: panel

    property HalvekController controller: null
    readonly property HalvekDriveState driveState: drive
    readonly property bool windowActive: Window.active

    objectName: "halvek-drive-panel"
    focus: true

    HalvekDriveState {
        id: drive
        controller: panel.controller
    }

    Keys.onPressed: event => { event.accepted = drive.keyPressed(event.key, event.isAutoRepeat) }
    Keys.onReleased: event => { event.accepted = drive.keyReleased(event.key, event.isAutoRepeat) }
    onVisibleChanged: {
        if (visible)
            forceActiveFocus()
        else
            drive.leave()
    }
    // Hiding takes the focus too; that loss is the hide's, which already stopped.
    onActiveFocusChanged: {
        if (!activeFocus && visible)
            drive.release()
    }
    onWindowActiveChanged: {
        if (!windowActive)
            drive.release()
    }
    Component.onCompleted: {
        if (visible)
            forceActiveFocus()
    }

    HalvekCameraFrame {
        id: camera
        x: 28
        y: 26
        width: panel.width - 56
        height: Math.max(0, controls.y - 24 - y)
        streamKey: "halvek-camera-stream"
        source: panel.controller ? panel.controller.streamUrl("/depth_cam/rgb0/image_raw") : ""
        active: panel.visible
        failureText: "相机画面不可用。请确认机器人已开机并完成启动。"
    }

    Row {
        id: controls
        x: 28
        y: panel.height - height - 24
        width: panel.width - 56
        spacing: 28

        HalvekJoystick {
            drive: drive
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: controls.width - 132 - controls.spacing
            spacing: 8

            Text {
                objectName: "halvek-drive-state"
                text: drive.stateText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                objectName: "halvek-drive-values"
                text: drive.valuesText
                font.family: Qt.fontFamilies().indexOf("Menlo") >= 0 ? "Menlo" : "monospace"
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            Text {
                objectName: "halvek-drive-hint"
                width: parent.width
                wrapMode: Text.Wrap
                text: drive.hintText
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
            }
            Row {
                visible: drive.canStrafe
                spacing: 10
                WorkbenchToggle {
                    objectName: "halvek-strafe-switch"
                    anchors.verticalCenter: parent.verticalCenter
                    value: drive.strafeMode
                    onChanged: on => { drive.strafeMode = on }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "横移模式（左右平移代替转向）"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
            }
        }
    }
}
