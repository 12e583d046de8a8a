import QtQuick
import OrvexDeck

// The step "校准验证": the follower's then the leader's calibration with the runtime's
// prompts answered by the step's buttons, the guide, and the joint-limit sampling in an
// advanced section. `calibration`: the state's LeRobotCalibrationStep.
LeRobotCommandStep {
    id: step

    property var calibration: null
    property var task: null

    view: calibration ? calibration.view : ({})
    recovery: view.recovery || ({})
    logLines: task ? task.shownLog : []
    onPrimary: () => step.calibration.calibrate(false)
    onSecondary: () => step.calibration.calibrate(true)
    onPrompt: () => step.task.answerPromptLine(false)
    onSecondPrompt: () => step.task.answerPromptLine(true)
    onStop: () => step.task.cancel()

    extra: [
        LeRobotCalibrationGuidePanel {
            width: parent ? parent.width : 0
            guide: step.view.guide || ({})
        },
        LeRobotAdvancedSettingsSection {
            objectName: "lerobot-joint-limits-advanced-settings"
            width: parent ? parent.width : 0
            title: "关节限位高级工具"
            description: "首次体验无需使用；只有需要额外限制机械臂活动范围时才展开。"
            LeRobotJointLimitsPanel {
                width: parent.width
                limits: step.view.jointLimits || ({})
                onText: (field, text) => step.calibration.setJointLimitsText(field, text)
                onNumber: (field, value) => step.calibration.setJointLimitsNumber(field, value)
                onSample: () => step.calibration.sampleJointLimits()
            }
        }
    ]
}
