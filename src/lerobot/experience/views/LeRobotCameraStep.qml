import QtQuick
import OrvexDeck

// The step "绑定摄像机": the cameras the runtime's finder found (and those already
// configured), each with its live preview and role, the assignment's status with
// "确认相机分配" and "重新探测", or "探测相机" before any camera; the installation
// pictures and the task feedback. `camera` is the state's cameraStep, `task` the
// screen's task execution.
LeRobotStepCanvas {
    id: step

    property var camera: null
    property var task: null

    readonly property var view: camera ? camera.view : ({})
    readonly property var _cameras: view.cameras || []
    readonly property var _status: view.status || ({})
    readonly property var _recovery: camera ? camera.recovery : ({})
    readonly property bool _hasRecovery: _recovery.title !== undefined
    readonly property bool busy: task ? task.active : false

    title: "相机配置"
    subtitle: "探测本机摄像头并查看实时画面。至少指定一台环境相机；从臂相机是可选的第二视角。"

    Column {
        visible: step._hasRecovery
        width: parent.width
        LeRobotPermissionRecoveryCard {
            objectName: "lerobot-camera-recovery-card"
            width: parent.width
            guidance: step._recovery
            busy: step.busy
            onRetry: () => step.camera.scan()
            onOpenSettings: () => step.camera.openRecoverySettings()
            onOpenTerminal: command => step.task.openRecoveryTerminal(command)
            onCopyCommand: command => step.task.copyRecoveryCommand(command)
        }
        Item { width: 1; height: 4 }
    }
    Column {
        width: parent.width
        LeRobotStatusBlock {
            objectName: "lerobot-camera-requirements"
            width: parent.width
            glyph: 0xE356
            tone: "neutral"
            title: "至少 1 台环境相机，推荐再加 1 台从臂相机"
            text: "只有一台摄像头时请选择“环境相机”，并让画面完整看到从臂、目标物体和放置区域。豪华版附带的末端摄像头可选为“从臂相机”；两台摄像头不要同时接入未供电扩展坞。"
        }
        Item { width: 1; height: 2 }
    }
    Column {
        objectName: "lerobot-camera-list"
        visible: step._cameras.length > 0
        width: parent.width
        spacing: 14
        Repeater {
            model: step._cameras
            LeRobotCameraDeviceCard {
                objectName: "lerobot-camera-card-" + modelData.id
                width: parent.width
                camera: modelData
                interpreter: step.view.previewInterpreter || ""
                onRole: role => { if (step.camera) step.camera.assignRole(modelData.id, role) }
            }
        }
        Item { width: 1; height: 4 }
        LeRobotStatusBlock {
            objectName: "lerobot-camera-status"
            width: parent.width
            glyph: step._status.tone === "success" ? 0xE226 : 0xE077
            tone: step._status.tone || "warning"
            title: step._status.title || ""
            text: step._status.text || ""
        }
        Flow {
            width: parent.width
            spacing: 10
            LeRobotPrimaryActionButton {
                objectName: "lerobot-camera-confirm"
                label: step.view.confirmLabel || "确认相机分配"
                onPressed: step.view.confirmEnabled ? () => step.camera.confirm() : null
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-camera-rescan"
                icon: 0xE145
                label: "重新探测"
                onPressed: step.view.scanEnabled ? () => step.camera.scan() : null
            }
        }
    }
    Column {
        visible: step._cameras.length === 0
        width: parent.width
        spacing: 10
        LeRobotStatusBlock {
            objectName: "lerobot-no-cameras"
            width: parent.width
            glyph: 0xE356
            tone: "neutral"
            title: "未检测到摄像头"
            text: "连接至少一台支持 UVC 的 USB 摄像头并允许 OrvexDeck 使用相机，然后点击“探测相机”。入门版不含摄像头，需要另行准备；标准版通常包含一台环境相机。"
        }
        LeRobotPrimaryActionButton {
            objectName: "lerobot-camera-scan"
            label: "探测相机"
            onPressed: step.view.scanEnabled ? () => step.camera.scan() : null
        }
    }
    ProductTutorialGallery {
        objectName: "lerobot-camera-installation-reference"
        width: Math.min(620, parent.width)
        framed: true
        items: [{
            id: "so101-camera-follower-mount",
            imageAsset: "assets/images/lerobot/soarm101/so101_camera_follower_mount.jpg",
            title: "从臂相机安装位置",
            description: "小型相机固定在从臂末端，画面朝向夹爪前方。线缆沿臂体整理，并为每个关节保留活动余量。",
            semanticLabel: "SO-ARM101 从臂相机安装示范。相机固定在夹爪附近，线缆沿机械臂整理。",
            aspectRatio: 16 / 9,
            fit: Image.PreserveAspectCrop,
            maxImageHeight: 170,
        }, {
            id: "so101-camera-layout",
            imageAsset: "assets/images/lerobot/soarm101/so101_camera_layout.jpg",
            title: "环境相机覆盖完整工作区",
            description: "环境相机安装在独立支架上，画面需要同时覆盖从臂、目标物体和放置区域。两路相机不要同时接入未供电扩展坞。",
            semanticLabel: "SO-ARM101 双相机布置示范。环境相机位于独立支架，从臂相机安装在机械臂末端。",
            aspectRatio: 64 / 31,
            fit: Image.PreserveAspectCrop,
            maxImageHeight: 170,
        }]
    }
    LeRobotTaskFeedback {
        width: parent.width
        running: step.busy
        message: step.task ? step.task.statusMessage : ""
        error: step.task ? step.task.statusIsError : false
        onStop: () => step.task.cancel()
    }
    ProductLogPanel {
        objectName: "lerobot-camera-log"
        width: parent.width
        lines: step.task ? step.task.shownLog : []
    }
}
