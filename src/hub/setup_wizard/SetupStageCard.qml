import QtQuick
import OrvexDeck

// The stage between stepper and footer: the step's introduction beside (from 760 wide)
// or above its panel, cross-faded per step. A panel exists only while its step shows.
Item {
    id: stage

    property int stepIndex: 0
    property JetsonSetupController wizard: null

    readonly property bool sideBySide: width >= 760

    objectName: "jetson-setup-stage"
    clip: true

    Component {
        id: powerStep
        SetupStageLayout {
            sideBySide: stage.sideBySide
            intro: SetupStepIntro {
                icon: 0xE140 // power
                title: "请先开启设备电源"
                body: "按下设备电源按钮，等待系统启动完成后继续。"
                note: "大多数产品开机完成后会复位、蜂鸣器长鸣一声或语音播报“准备就绪”。"
            }
            panel: PowerInstructionPanel {}
        }
    }
    Component {
        id: networkStep
        SetupStageLayout {
            sideBySide: stage.sideBySide
            intro: SetupStepIntro {
                icon: 0xE1AE // wifi
                title: "连接网络"
                body: "显示 Wi-Fi 网络列表，请优先连接以 “ZQ-” 开头的设备热点。"
                note: "如果设备已加入局域网，请确认电脑和设备在同一网络。"
            }
            panel: WifiConnectPanel { wizard: stage.wizard }
        }
    }
    Component {
        id: scanStep
        SetupStageLayout {
            sideBySide: stage.sideBySide
            intro: SetupStepIntro {
                icon: 0xE497 // radar
                title: "扫描设备"
                body: "通过 UDP 在局域网中发现设备，并列出可连接的控制器。"
                note: "请保持电脑与设备在同一网络，或已连接设备热点。"
            }
            panel: DeviceScanPanel { wizard: stage.wizard }
        }
    }

    SetupStepTransition {
        anchors.fill: parent
        stepIndex: stage.stepIndex
        content: stage.stepIndex === 1 ? networkStep : stage.stepIndex === 2 ? scanStep : powerStep
    }
}
