import QtQuick
import OrvexDeck

// The step "遥操作验证": the teleoperation run, the five movement checks and the confirm
// button that ends the run as the verification. `teleop`: the state's
// LeRobotTeleoperationStep.
LeRobotCommandStep {
    id: step

    property var teleop: null
    property var task: null

    view: {
        const shown = teleop ? Object.assign({}, teleop.view) : ({})
        // The prompt slot holds the confirm button while a teleoperation runs.
        if (shown.confirm && shown.confirm.label !== undefined) {
            shown.promptLabel = shown.confirm.label
            shown.promptEnabled = shown.confirm.enabled === true
        }
        return shown
    }
    logLines: task ? task.shownLog : []
    onPrimary: () => step.teleop.start()
    onPrompt: () => step.teleop.confirm()
    onStop: () => step.task.cancel()

    extra: [
        LeRobotTeleoperationGuidePanel {
            width: parent ? parent.width : 0
            guide: step.view.guide || ({})
            onCheck: (index, ticked) => step.teleop.setCheck(index, ticked)
        },
        LeRobotMotionSafetyNotice {
            width: parent ? parent.width : 0
        },
        ProductTutorialGallery {
            objectName: "lerobot-teleoperation-reference"
            width: parent ? Math.min(620, parent.width) : 0
            items: [{
                id: "so101-teleoperation-demo",
                imageAsset: "assets/images/lerobot/soarm101/so101_teleoperation_demo.jpg",
                title: "主从臂联动示范",
                description: "先从小幅动作开始，每次只移动一个关节。手始终离开从臂，确认方向一致、动作平稳后再扩大范围。",
                semanticLabel: "SO-ARM101 遥操作示范。操作者手持黑色主臂，白色从臂同步运动。",
                aspectRatio: 1.92,
                fit: Image.PreserveAspectCrop,
                maxImageHeight: 190,
            }]
        }
    ]
}
