import QtQuick
import OrvexDeck

// The step "机械臂检查": the follower's then the leader's read-only servo check, and, for
// self-built arms, the servo-id setup. `motors`: the state's LeRobotMotorStep; `task`:
// the screen's task execution.
LeRobotCommandStep {
    id: step

    property var motors: null
    property var task: null

    view: motors ? motors.view : ({})
    recovery: view.recovery || ({})
    logLines: task ? task.shownLog : []
    onPrimary: () => step.motors.check(false)
    onSecondary: () => step.motors.check(true)
    onPrompt: () => step.task.answerPromptLine(false)
    onSecondPrompt: () => step.task.answerPromptLine(true)
    onStop: () => step.task.cancel()

    extra: [
        LeRobotStatusBlock {
            objectName: "lerobot-motor-preparation"
            width: parent ? parent.width : 0
            glyph: 0xE1F5
            title: "检查前准备"
            text: "确认当前机械臂的 Lattivo V3.0 已连接 USB 数据线和 12V 5A 电源，三针舵机总线线插紧，活动范围内没有障碍物。检查过程不会让机械臂运动。"
        },
        LeRobotAdvancedSettingsSection {
            objectName: "lerobot-motor-advanced-settings"
            width: parent ? parent.width : 0
            title: "自组装或更换过舵机"
            description: "整机用户无需使用；只有检查提示电机 ID 缺失或错误时才展开。"
            LeRobotStatusBlock {
                objectName: "lerobot-motor-id-reset"
                width: parent.width
                glyph: 0xE193
                tone: "warning"
                title: "重新设置舵机 ID"
                text: "此修复会要求每次断开 12V 电源，把 Lattivo 逐个连接到单个 Kelvador 舵机，再通电写入 ID 1-6。不要在舵机仍串联时执行。"
            }
            Flow {
                width: parent.width
                spacing: 10
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-motor-setup-follower"
                    label: "重新设置从臂舵机 ID"
                    onPressed: step.view.resetEnabled ? () => step.motors.setup(false) : null
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-motor-setup-leader"
                    label: "重新设置主臂舵机 ID"
                    onPressed: step.view.resetEnabled ? () => step.motors.setup(true) : null
                }
            }
            ProductTutorialGallery {
                objectName: "lerobot-motor-id-reference"
                width: Math.min(620, parent.width)
                items: [{
                    id: "so101-motor-ids",
                    imageAsset: "assets/images/lerobot/soarm101/so101_motor_ids.png",
                    title: "舵机 ID 与关节位置",
                    description: "ID 1 从底座开始，沿机械臂依次编号到末端 ID 6。写入时每次只能让一只舵机连接 Lattivo。",
                    semanticLabel: "SO-ARM101 主臂和从臂舵机编号图。底座为 ID 1，末端为 ID 6。",
                    aspectRatio: 1.413563829787234,
                    fit: Image.PreserveAspectFit,
                    maxImageHeight: 220,
                }]
            }
        }
    ]
}
