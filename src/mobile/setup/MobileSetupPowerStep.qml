import QtQuick

// The power step: the power button picture and how the robot says it is ready.
Flickable {
    id: step

    property bool isIOS: false

    objectName: "mobile-setup-power-step"
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    boundsBehavior: isIOS ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

    MobileSetupColors { id: colors; isIOS: step.isIOS }

    Column {
        id: column
        x: 20
        y: 20
        width: step.width - 40
        spacing: 16
        MobileSetupImagePanel {
            width: parent.width
            isIOS: step.isIOS
            asset: "assets/images/device_setup/jetson_power_button.png"
            aspectRatio: 1.18
        }
        MobileSetupStepIntro {
            width: parent.width
            isIOS: step.isIOS
            title: "按下电源按钮"
            hint: "大多数产品开机完成后会复位、蜂鸣器长鸣一声或语音播报“准备就绪”。"
        }
    }
}
