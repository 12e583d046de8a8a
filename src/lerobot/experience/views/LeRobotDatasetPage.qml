import QtQuick
import OrvexDeck

// The dataset section: whether the project's demonstrations are verified, where they are
// kept, the verification, the upload to the Hub (after a login when needed) and the way
// on to training.
LeRobotWorkbenchPage {
    id: page

    property var dataset: null // LeRobotDatasetStep
    property var task: null
    property var onRecord: null
    property var onTrain: null
    // The record step's parameters, keeping the failure beside them (the Hub card's way on).
    property var onDatasetSettings: null

    readonly property var view: dataset ? dataset.view : ({})
    readonly property bool busy: view.busy === true

    function openLogin() {
        OrvexModalHost.showOrvexDialog(loginDialog, { barrierDismissible: false }).whenFinished(token => {
            if (typeof token === "string" && token.length > 0)
                page.dataset.loginAndSync(token)
        })
    }

    Component {
        id: loginDialog
        LeRobotHubLoginDialog {}
    }

    function openPreview() {
        const inputs = page.dataset.previewInputs()
        if (inputs.interpreter !== undefined)
            OrvexModalHost.showOrvexDialog(previewDialog, { properties: inputs })
    }

    Component {
        id: previewDialog
        LeRobotEpisodePreviewDialog {}
    }

    objectName: "lerobot-dataset-page"
    title: "数据集"
    trailing: Component {
        LeRobotSecondaryActionButton {
            objectName: "lerobot-dataset-verify-header"
            label: "验证已有数据"
            onPressed: page.busy || page.view.configured !== true ? null : () => page.dataset.verify()
        }
    }

    Column {
        width: Math.min(parent.width, 900)
        spacing: 16

        LeRobotTaskFeedback {
            width: parent.width
            running: page.busy
            message: page.view.statusText ?? ""
            error: page.view.error === true
            onStop: () => page.task.cancel()
        }
        LeRobotHubRecoveryCard {
            objectName: "lerobot-dataset-hub-recovery-card"
            width: parent.width
            visible: page.view.hubRecovery !== undefined && page.view.hubRecovery.title !== undefined
            recovery: page.view.hubRecovery ?? ({})
            busy: page.busy
            onLogin: () => page.openLogin()
            onPrimary: page.onDatasetSettings
            primaryLabel: "检查数据集设置"
        }
        LeRobotStatusBlock {
            objectName: "lerobot-dataset-status"
            width: parent.width
            title: page.view.status ? page.view.status.title ?? "" : ""
            text: page.view.status ? page.view.status.text ?? "" : ""
            tone: page.view.status ? page.view.status.tone ?? "neutral" : "neutral"
        }
        LeRobotPrimaryActionButton {
            objectName: "lerobot-dataset-to-record"
            visible: page.view.configured === true && page.view.ready !== true
            label: "前往采集"
            onPressed: page.busy ? null : page.onRecord
        }
        Column {
            width: parent.width
            spacing: 8
            LeRobotStatusBlock {
                width: parent.width
                title: "数据来源"
                text: page.view.source ?? ""
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-dataset-sync"
                visible: page.view.pushToHub === true && page.view.ready === true
                label: page.view.syncLabel ?? ""
                onPressed: page.busy ? null
                           : page.view.hubAuthenticated ? () => page.dataset.sync() : () => page.openLogin()
            }
        }
        LeRobotWorkbenchCard {
            width: parent.width
            Column {
                width: parent.width
                spacing: 10
                LeRobotStatusBlock {
                    width: parent.width
                    title: "检查与预览"
                    text: "检查数据是否完整，或预览指定示范中的相机画面与机械臂动作。"
                }
                Row {
                    spacing: 8
                    LeRobotSecondaryActionButton {
                        objectName: "lerobot-dataset-verify"
                        label: "验证已有数据"
                        onPressed: page.busy || page.view.configured !== true ? null : () => page.dataset.verify()
                    }
                    LeRobotSecondaryActionButton {
                        objectName: "lerobot-dataset-preview"
                        label: page.view.previewLabel ?? ""
                        onPressed: page.busy || page.view.canPreview !== true ? null : () => page.openPreview()
                    }
                }
            }
        }
        LeRobotPrimaryActionButton {
            objectName: "lerobot-dataset-to-train"
            label: "下一步：开始训练"
            onPressed: page.busy || page.view.canTrain !== true ? null : page.onTrain
        }
        ProductLogPanel {
            objectName: "lerobot-dataset-log"
            width: parent.width
            lines: page.task ? page.task.shownLog : []
        }
    }
}
