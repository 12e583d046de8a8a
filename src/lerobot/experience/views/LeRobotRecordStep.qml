import QtQuick
import OrvexDeck

// The record step's settings: the project, what to demonstrate, the episode plan and
// the Hub upload; every edit is saved at once. Below them the start, the task feedback
// with its stop and the log. Inputs are off while a task runs.
Column {
    id: step

    property var record: null // LeRobotRecordStep
    property var task: null

    readonly property var view: record ? record.view : ({})
    readonly property var fields: view.fields ?? ({})
    readonly property bool busy: view.busy === true

    objectName: "lerobot-record-step"
    spacing: 14

    function openLogin() {
        loginOpener.open(token => step.record.login(token))
    }

    readonly property LeRobotHubLoginOpener loginOpener: LeRobotHubLoginOpener {}

    // After a Hub failure: what to restore, with the login again where it helps.
    LeRobotHubRecoveryCard {
        objectName: "lerobot-record-parameters-hub-recovery-card"
        width: parent.width
        visible: step.view.hubRecovery !== undefined && step.view.hubRecovery.title !== undefined
        recovery: step.view.hubRecovery ?? ({})
        busy: step.busy
        onLogin: () => step.openLogin()
    }

    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE226
        title: "数据采集"
        text: "选择机械臂要学习的任务，然后用主臂示范。数据默认保存在本机。"
    }
    LeRobotStatusBlock {
        objectName: "lerobot-record-project-status"
        width: parent.width
        tone: (step.fields.datasetRepoId ?? "").length > 0 ? "success" : "warning"
        title: (step.fields.datasetRepoId ?? "").length > 0 ? "首次体验项目已创建" : "体验项目需要恢复"
        text: (step.fields.datasetRepoId ?? "").length > 0
              ? "当前数据会保存到“" + (step.view.project ? step.view.project.name : "") + "”。完成首轮体验前无需设置账号或云端仓库。"
              : "点击下方任务模板即可恢复本机首体验项目，不需要理解数据集仓库设置。"
    }
    Column {
        visible: (step.view.issue ?? "").length > 0
        width: parent.width
        spacing: 8
        LeRobotStatusBlock {
            width: parent.width
            tone: "error"
            title: "当前参数无法开始采集"
            text: step.view.issue ?? ""
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-record-step-repair"
            label: step.view.repairLabel ?? ""
            onPressed: step.busy ? null : () => step.record.repairIssue()
        }
    }
    LeRobotTaskPresetEditor {
        width: parent.width
        record: step.record
    }
    Row {
        width: parent.width
        spacing: 12
        Repeater {
            model: [{ key: "numEpisodes", label: "示范条数" }, { key: "episodeTimeSeconds", label: "单次时长" },
                    { key: "resetTimeSeconds", label: "复位时长" }, { key: "datasetFps", label: "采集帧率" }]
            delegate: Column {
                required property var modelData
                width: (step.width - 36) / 4
                spacing: 6
                Text {
                    text: modelData.label
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
                LeRobotNumberField {
                    objectName: "lerobot-record-field-" + modelData.key
                    width: parent.width
                    enabled: !step.busy
                    number: step.fields[modelData.key] ?? 0
                    onNumberEdited: value => step.record.setNumber(modelData.key, value)
                }
            }
        }
    }
    OrvexCheckbox {
        objectName: "lerobot-record-push-to-hub"
        enabled: !step.busy
        value: step.fields.pushToHub === true
        label: "采集完成后上传 Hugging Face Hub（关闭时仅保存在本机。）"
        onChanged: on => step.record.setFlag("pushToHub", on)
    }
    OrvexCheckbox {
        objectName: "lerobot-record-private"
        enabled: !step.busy && step.fields.pushToHub === true
        value: step.fields.datasetPrivate === true
        label: "Hub 数据集设为私有（仅在开启上传时生效。）"
        onChanged: on => step.record.setFlag("datasetPrivate", on)
    }
    LeRobotHubStatusRow {
        objectName: "lerobot-record-step-hub-status"
        width: parent.width
        hub: step.view.hub ?? ({})
        busy: step.busy
        loginName: "lerobot-record-step-hf-login"
        onLogin: () => step.openLogin()
    }
    // Where the project lives, how its video is encoded and how a recording behaves;
    // opened by itself after a Hub failure, whose repair is usually here.
    LeRobotAdvancedSettingsSection {
        objectName: "lerobot-record-advanced"
        width: parent.width
        title: "采集高级设置"
        description: "首次体验无需修改；上传、续录或性能调优时再展开。"
        initiallyExpanded: step.view.hubRecovery !== undefined && step.view.hubRecovery.title !== undefined

        Column {
            width: parent.width
            spacing: 6
            Text {
                text: step.fields.pushToHub === true ? "Hub 数据集地址（owner/name）" : "本地项目 ID"
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            LeRobotProfileTextField {
                objectName: "lerobot-record-repo-id"
                width: parent.width
                enabled: !step.busy
                value: step.fields.datasetRepoId ?? ""
                onValueEdited: text => step.record.setText("datasetRepoId", text)
            }
        }
        Column {
            width: parent.width
            spacing: 6
            Text {
                text: "本地保存目录（可选）"
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            LeRobotProfileTextField {
                objectName: "lerobot-record-dataset-root"
                width: parent.width
                enabled: !step.busy
                value: step.fields.datasetRoot ?? ""
                onValueEdited: text => step.record.setText("datasetRoot", text)
            }
        }
        LeRobotEnumDropdown {
            objectName: "lerobot-record-video-codec"
            width: Math.min(parent.width, 320)
            enabled: !step.busy
            label: "视频编码"
            value: step.fields.videoCodec ?? ""
            options: step.view.videoCodecOptions ?? []
            onChosen: value => step.record.setChoice("videoCodec", value)
        }
        Flow {
            width: parent.width
            spacing: 12
            Repeater {
                model: [{ key: "encoderThreads", label: "编码线程" }, { key: "encoderQueueMaxSize", label: "编码队列" },
                        { key: "imageWriterProcesses", label: "写图进程" },
                        { key: "imageWriterThreadsPerCamera", label: "每路写图线程" },
                        { key: "videoEncodingBatchSize", label: "批量编码 Episode" }]
                delegate: Column {
                    required property var modelData
                    width: 150
                    spacing: 6
                    Text {
                        text: modelData.label
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textSecondary
                    }
                    LeRobotNumberField {
                        objectName: "lerobot-record-field-" + modelData.key
                        width: parent.width
                        enabled: !step.busy
                        number: step.fields[modelData.key] ?? 0
                        onNumberEdited: value => step.record.setNumber(modelData.key, value)
                    }
                }
            }
        }
        Repeater {
            model: [{ key: "datasetVideo", label: "保存视频数据（首次体验建议保持开启。）" },
                    { key: "streamingEncoding", label: "启用流式视频编码（官方推荐开启，可减少 Episode 保存等待时间。）" },
                    { key: "resumeRecording", label: "从已有数据集继续采集（仅用于中断后续录或补录 Episode。）" },
                    { key: "playSounds", label: "播放流程提示音（采集开始、保存和复位时播放提示。）" }]
            delegate: OrvexCheckbox {
                required property var modelData
                objectName: "lerobot-record-flag-" + modelData.key
                enabled: !step.busy
                value: step.fields[modelData.key] === true
                label: modelData.label
                onChanged: on => step.record.setFlag(modelData.key, on)
            }
        }
    }
    LeRobotPrimaryActionButton {
        objectName: "lerobot-record-step-start"
        label: "开始采集"
        onPressed: step.view.canRecord ? () => step.record.start() : null
    }
    // The safe stop while the recorder runs ("强制停止" once asked); another task just stops.
    LeRobotTaskFeedback {
        objectName: "lerobot-record-step-feedback"
        width: parent.width
        running: step.busy
        message: step.view.status ?? ""
        error: step.view.error === true
        stopLabel: step.view.recorderActive === true ? step.view.stopLabel ?? "" : "停止"
        onStop: () => step.record.stop()
    }
    ProductLogPanel {
        objectName: "lerobot-record-step-log"
        width: parent.width
        lines: step.task ? step.task.shownLog : []
    }
}
