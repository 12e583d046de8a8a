import QtQuick
import OrvexDeck

// The step "绑定串口": the leader's then the follower's board identified by the runtime's
// port finder (or picked from the ports present), the one status block that applies,
// the identification buttons with the finder's "已拔下，继续", the arms' ids and the task
// feedback. `view` is the state's portsStep; `task` the screen's task execution.
LeRobotStepCanvas {
    id: step

    property var view: ({})
    property var task: null
    property var onRefresh: null
    property var onGuide: null
    property var onIdentify: null
    property var onChoosePort: null
    property var onSetArmId: null

    readonly property bool busy: task ? task.active : false
    readonly property var _status: view.status || ({})
    readonly property var _identify: view.identify || ({})
    readonly property var _recovery: task ? task.serialRecovery : ({})
    readonly property bool _hasRecovery: _recovery.title !== undefined

    function _entries(select) {
        return (select && select.choices) ? select.choices : []
    }

    title: "绑定串口"
    subtitle: "按顺序识别两块 Kelvador Lattivo V3.0 控制板：先主臂，后从臂。两个机械臂必须使用不同串口。"

    LeRobotPermissionRecoveryCard {
        objectName: "lerobot-serial-recovery-card"
        visible: step._hasRecovery
        width: parent.width
        guidance: step._recovery
        busy: step.busy
        onRetry: () => step.task.retrySerialRecoveryNow()
        onOpenSettings: () => step.task.openSerialRecoverySettings()
        onOpenTerminal: command => step.task.openRecoveryTerminal(command)
        onCopyCommand: command => step.task.copyRecoveryCommand(command)
    }
    ProductGuidedSequence {
        objectName: "lerobot-port-binding-sequence"
        width: parent.width
        steps: step.view.sequence || []
    }
    Row {
        id: selects
        width: parent.width
        spacing: 14
        OrvexSelect {
            objectName: "lerobot-leader-port"
            width: (selects.width - 14) / 2
            label: "主臂（手动示教）串口"
            placeholder: "选择串口"
            fieldHeight: 40
            value: step.view.leader ? step.view.leader.value : null
            entries: step._entries(step.view.leader)
            onChanged: step.busy || !step.onChoosePort ? null : name => step.onChoosePort(true, name)
        }
        OrvexSelect {
            objectName: "lerobot-follower-port"
            width: (selects.width - 14) / 2
            label: "从臂（执行动作）串口"
            placeholder: "选择串口"
            fieldHeight: 40
            value: step.view.follower ? step.view.follower.value : null
            entries: step._entries(step.view.follower)
            onChanged: step.busy || !step.onChoosePort ? null : name => step.onChoosePort(false, name)
        }
    }
    Column {
        width: parent.width
        spacing: 10
        LeRobotStatusBlock {
            objectName: step._status.key || "lerobot-port-status"
            width: parent.width
            glyph: step._status.tone === "success" ? 0xE226 : step._status.tone === "neutral" ? 0xE356 : 0xE077
            tone: step._status.tone || "neutral"
            title: step._status.title || ""
            text: step._status.text || ""
        }
        Flow {
            visible: (step._status.primaryLabel || "").length > 0 || (step._status.guideLabel || "").length > 0
            width: parent.width
            spacing: 10
            LeRobotSecondaryActionButton {
                objectName: "lerobot-ports-refresh"
                visible: (step._status.primaryLabel || "").length > 0
                icon: 0xE145
                label: step._status.primaryLabel || ""
                onPressed: step.busy ? null : step.onRefresh
            }
            LeRobotLinkButton {
                objectName: "lerobot-ports-guide"
                visible: (step._status.guideLabel || "").length > 0
                label: step._status.guideLabel || ""
                onPressed: step.onGuide
            }
        }
    }
    Column {
        width: parent.width
        spacing: 10
        LeRobotStatusBlock {
            objectName: "lerobot-port-identification"
            width: parent.width
            glyph: step.busy ? 0xE145 : 0xE356
            tone: step._identify.tone || "warning"
            title: step._identify.title || ""
            text: step._identify.text || ""
        }
        Flow {
            width: parent.width
            spacing: 10
            LeRobotSecondaryActionButton {
                objectName: "lerobot-identify-leader"
                label: step._identify.leaderLabel || ""
                onPressed: step._identify.leaderEnabled && step.onIdentify ? () => step.onIdentify(true) : null
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-identify-follower"
                label: step._identify.followerLabel || ""
                onPressed: step._identify.followerEnabled && step.onIdentify ? () => step.onIdentify(false) : null
            }
            LeRobotPrimaryActionButton {
                objectName: "lerobot-port-prompt-continue"
                visible: step.task ? step.task.canAnswerPrompt : false
                label: step.task && step.task.promptLabel.length > 0 ? step.task.promptLabel : "已拔下，继续"
                onPressed: () => step.task.answerPrompt()
            }
        }
    }
    LeRobotAdvancedSettingsSection {
        objectName: "lerobot-port-advanced-settings"
        width: parent.width
        title: "设备 ID 高级设置"
        description: "首次使用无需修改；只有同时配置多套机械臂时才需要区分 ID。"
        Row {
            id: ids
            width: parent.width
            spacing: 14
            LeRobotProfileTextField {
                objectName: "lerobot-robot-id"
                width: (ids.width - 14) / 2
                label: "从臂 ID"
                enabled: !step.busy
                value: step.view.robotId || ""
                onValueEdited: text => step.onSetArmId(false, text)
            }
            LeRobotProfileTextField {
                objectName: "lerobot-teleop-id"
                width: (ids.width - 14) / 2
                label: "主臂 ID"
                enabled: !step.busy
                value: step.view.teleopId || ""
                onValueEdited: text => step.onSetArmId(true, text)
            }
        }
    }
    LeRobotTaskFeedback {
        width: parent.width
        running: step.busy
        message: step.task ? step.task.statusMessage : ""
        error: step.task ? step.task.statusIsError : false
        onStop: () => step.task.cancel()
    }
    ProductLogPanel {
        objectName: "lerobot-ports-log"
        width: parent.width
        lines: step.task ? step.task.shownLog : []
    }
    ProductTutorialGallery {
        objectName: "lerobot-port-connection-reference"
        width: Math.min(620, parent.width)
        framed: true
        items: [{
            id: "so101-connection-overview",
            imageAsset: "assets/images/lerobot/soarm101/so101_connection_overview.jpg",
            title: "识别完成后的连接状态",
            description: "主臂和从臂需要同时保持 Lattivo 供电与 USB 连接。线缆应避开关节和工作区，后续检查、校准和采集期间不要交换两块控制板。",
            semanticLabel: "SO-ARM101 主臂和从臂连接示范。两台机械臂并排放置，电源与 USB 线缆避开活动关节。",
            aspectRatio: 16 / 9,
            fit: Image.PreserveAspectCrop,
            maxImageHeight: 180,
        }]
    }
}
