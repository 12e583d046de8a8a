import QtQuick
import OrvexDeck

// The record section: the task feedback with the safe stop, what is still missing, a
// live view of the configured cameras (given up while recording is prepared or runs),
// the project, the log, and beside them the operator's guide with the episode controls.
// "采集参数" opens the record step's settings in the configuration section, with the way
// back here. It only shows the record step and calls it.
LeRobotWorkbenchPage {
    id: page

    property var record: null // LeRobotRecordStep
    property var task: null   // LeRobotTaskExecution
    property var onConfigure: null
    property var onDataset: null
    // The record step's settings: plainly, or keeping the failure beside them.
    property var onParameters: null
    property var onParametersForRecovery: null

    readonly property var view: record ? record.view : ({})
    readonly property bool busy: view.busy === true

    // The login dialog's token goes straight to the login.
    function openLogin() {
        loginOpener.open(token => page.record.login(token))
    }

    readonly property LeRobotHubLoginOpener loginOpener: LeRobotHubLoginOpener {}

    objectName: "lerobot-record-page"
    title: "采集"
    trailing: Component {
        Row {
            spacing: 10
            LeRobotDatasetPicker {
                objectName: "lerobot-record-dataset-picker"
                anchors.verticalCenter: parent.verticalCenter
                label: page.view.project ? page.view.project.name ?? "" : ""
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-record-parameters"
                anchors.verticalCenter: parent.verticalCenter
                label: "采集参数"
                onPressed: page.busy ? null : page.onParameters
            }
        }
    }

    LeRobotResponsiveWorkbenchSplit {
        objectName: "lerobot-record-split"
        width: parent.width
        sideWidth: 260
        breakpoint: 760
        gap: 24

        main: Column {
            spacing: 16

            LeRobotTaskFeedback {
                width: parent.width
                running: page.busy
                message: page.view.status ?? ""
                error: page.view.error === true
                showStop: page.view.recorderActive === true
                stopLabel: page.view.stopLabel ?? ""
                onStop: () => page.record.stop()
            }
            LeRobotHubRecoveryCard {
                objectName: "lerobot-record-hub-recovery-card"
                width: parent.width
                visible: page.view.hubRecovery !== undefined && page.view.hubRecovery.title !== undefined
                recovery: page.view.hubRecovery ?? ({})
                busy: page.busy
                onLogin: () => page.openLogin()
                onPrimary: page.onParametersForRecovery
                primaryLabel: "检查采集参数"
            }
            LeRobotMotionSafetyNotice {
                width: parent.width
            }
            LeRobotHubStatusRow {
                objectName: "lerobot-record-hub-status"
                width: parent.width
                hub: page.view.hub ?? ({})
                busy: page.busy
                loginName: "lerobot-record-hf-login"
                onLogin: () => page.openLogin()
            }
            Column {
                objectName: "lerobot-record-readiness"
                visible: page.view.ready !== true
                width: parent.width
                spacing: 10
                LeRobotStatusBlock {
                    width: parent.width
                    glyph: 0xE1F5
                    title: "采集准备未完成"
                    text: page.view.readiness ?? ""
                    tone: "warning"
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-record-repair"
                    visible: page.view.blockAction === "repair"
                    label: page.view.repairLabel ?? ""
                    onPressed: page.busy ? null : () => page.record.repairIssue()
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-record-hub-address"
                    visible: page.view.blockAction === "hub"
                    label: "修改 Hub 地址"
                    onPressed: page.busy ? null : page.onParameters
                }
                LeRobotPrimaryActionButton {
                    objectName: "lerobot-record-continue-configuration"
                    visible: page.view.blockAction === "configure"
                    label: "继续完成配置"
                    onPressed: page.busy ? null : page.onConfigure
                }
            }
            LeRobotRecordCameraMonitor {
                width: parent.width
                record: page.record
                view: page.view
            }
            LeRobotStatusBlock {
                width: parent.width
                glyph: 0xE0F4
                title: "一条合格示范的标准"
                text: "相机和工作台始终固定；目标物体在画面中完整可见；每条从相近起始姿势开始并完整完成；出现失误、碰撞或遮挡时立即重新采集本条。首次体验可先采集 10 条，想获得较稳定效果建议至少 50 条。"
            }
            ProductTutorialGallery {
                objectName: "lerobot-recording-reference"
                width: Math.min(620, parent.width)
                items: [{
                    id: "so101-record-start",
                    imageAsset: "assets/images/lerobot/soarm101/so101_record_start.jpg",
                    title: "固定每条示范的起始布局",
                    description: "相机、机械臂底座、目标物体和容器保持不动；每条示范开始前将物体复位到相近位置。",
                    semanticLabel: "SO-ARM101 数据采集起始布局。白色从臂、红色方块和红色容器均完整出现在环境相机画面中。",
                    aspectRatio: 5 / 3,
                    fit: Image.PreserveAspectCrop,
                    maxImageHeight: 190,
                }, {
                    id: "so101-record-place",
                    imageAsset: "assets/images/lerobot/soarm101/so101_record_place.jpg",
                    title: "一次示范完成一个完整任务",
                    description: "用主臂平稳完成抓取、移动和放置。发生碰撞、遮挡或失败时重录本条，不要保留不完整动作。",
                    semanticLabel: "SO-ARM101 数据采集示范。白色从臂正在把红色方块移动到红色容器。",
                    aspectRatio: 5 / 3,
                    fit: Image.PreserveAspectCrop,
                    maxImageHeight: 190,
                }]
            }
            Text {
                text: "采集日志"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
            ProductLogPanel {
                objectName: "record-log"
                width: parent.width
                lines: page.task ? page.task.shownLog : []
            }
        }
        side: LeRobotRecordSidePanel {
            record: page.record
            view: page.view
            onDataset: page.onDataset
            onParameters: page.onParameters
        }
    }
}
