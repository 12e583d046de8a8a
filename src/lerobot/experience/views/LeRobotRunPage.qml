import QtQuick
import OrvexDeck

// The run section: the policy run with its graceful stop, what is still missing and
// the button that mends it, the data and cameras the run uses, the log, and beside
// them the run count with the start button. "运行参数" opens the evaluate step's
// settings among the configuration's.
LeRobotWorkbenchPage {
    id: page

    property var evaluate: null // LeRobotEvaluateStep
    property var task: null
    property var onConfigure: null
    property var onRecord: null
    property var onDataset: null
    property var onTrain: null
    property var onParameters: null

    readonly property var view: evaluate ? evaluate.view : ({})
    readonly property bool busy: view.busy === true
    readonly property bool wide: width >= 760
    readonly property bool hasIssue: (view.issue ?? "").length > 0
    readonly property var stopAction: page.view.policyRunning === true ? () => page.evaluate.stop() : null
    // The button that mends what the run still misses: its label and what it does.
    readonly property var _issueAction: ({
        repair: { label: "恢复运行设置", run: () => page.evaluate.repairEvaluationDestination() },
        configure: { label: "继续完成配置", run: page.onConfigure },
        dataset: { label: "前往数据集", run: page.onDataset },
    })[view.issueAction] ?? { label: "前往训练", run: page.onTrain }

    objectName: "lerobot-run-page"
    title: "运行"
    trailing: Component {
        Row {
            spacing: 8
            LeRobotSmallStatusBadge {
                objectName: "lerobot-run-policy-chip"
                anchors.verticalCenter: parent.verticalCenter
                label: page.view.policyName ?? ""
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-run-parameters"
                label: "运行参数"
                onPressed: page.busy ? null : page.onParameters
            }
        }
    }

    Grid {
        width: parent.width
        columns: page.wide ? 2 : 1
        columnSpacing: 24
        rowSpacing: 24

        Column {
            width: page.wide ? parent.width - 270 - 24 : parent.width
            spacing: 16

            LeRobotTaskFeedback {
                width: parent.width
                running: page.busy
                message: page.view.status ?? ""
                error: page.view.error === true
                showStop: page.view.policyRunning === true
                stopLabel: page.view.stopLabel ?? "立即停止"
                onStop: page.stopAction
            }
            Column {
                objectName: "lerobot-first-experience-complete"
                visible: page.view.complete === true
                width: parent.width
                spacing: 8
                LeRobotStatusBlock {
                    width: parent.width
                    title: "SO-ARM101 首次体验已完成"
                    text: "你已经完成设备配置、遥操作、示范采集、训练和自主运行。运行结果已保存在本机，当前共有 "
                          + (page.view.runCount ?? 0)
                          + " 次完整记录。可以直接再次运行；若动作不稳定，先补充更一致的示范，再重新训练。"
                    tone: "success"
                }
                Row {
                    spacing: 8
                    LeRobotSecondaryActionButton {
                        objectName: "lerobot-run-more-demonstrations"
                        label: "补充示范"
                        onPressed: page.onRecord
                    }
                    LeRobotSecondaryActionButton {
                        objectName: "lerobot-run-train-again"
                        label: "重新训练"
                        onPressed: page.onTrain
                    }
                }
            }
            LeRobotMotionSafetyNotice {
                width: parent.width
            }
            Column {
                width: parent.width
                spacing: 8
                LeRobotStatusBlock {
                    objectName: "lerobot-run-status"
                    width: parent.width
                    title: page.busy ? "机械臂正在自主执行" : page.hasIssue ? "运行准备未完成" : "运行准备完成"
                    text: page.busy ? ((page.view.detail ?? "").length > 0 ? page.view.detail
                                       : "请与从臂保持安全距离并观察动作。出现异常时立即点击停止；设备未响应时立刻断开从臂电源。")
                          : page.hasIssue ? page.view.issue
                          : "将使用已选择的训练结果完成 1 次任务运行，并把结果追加到“" + (page.view.destinationName ?? "") + "”。"
                    tone: page.busy || page.hasIssue ? "warning" : "neutral"
                }
                LeRobotPrimaryActionButton {
                    objectName: "lerobot-run-issue-action"
                    visible: page.hasIssue
                    label: page._issueAction.label
                    onPressed: page.busy ? null : page._issueAction.run
                }
            }
            Grid {
                width: parent.width
                columns: width >= 560 ? 2 : 1
                columnSpacing: 14
                rowSpacing: 14
                LeRobotWorkbenchCard {
                    width: parent.columns === 2 ? parent.width - 260 - 14 : parent.width
                    LeRobotStatusBlock {
                        width: parent.width
                        title: "任务数据"
                        text: page.view.datasetText ?? ""
                    }
                }
                LeRobotWorkbenchCard {
                    width: parent.columns === 2 ? 260 : parent.width
                    LeRobotStatusBlock {
                        width: parent.width
                        title: "运行相机"
                        text: page.view.camerasText ?? ""
                    }
                }
            }
            ProductLogPanel {
                objectName: "run-log"
                width: parent.width
                lines: page.task ? page.task.shownLog : []
            }
        }
        LeRobotWorkbenchCard {
            width: page.wide ? 270 : parent.width
            Column {
                width: parent.width
                spacing: 14
                Text {
                    width: parent.width
                    text: (page.view.taskName ?? "").length > 0 ? page.view.taskName : "未设置体验任务"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                    wrapMode: Text.Wrap
                }
                Grid {
                    width: parent.width
                    columns: 2
                    columnSpacing: 10
                    rowSpacing: 12
                    LeRobotRunMetric {
                        objectName: "lerobot-run-count"
                        width: (parent.width - 10) / 2
                        label: "已保存结果"
                        value: (page.view.runCount ?? 0) + " 次"
                    }
                    LeRobotRunMetric {
                        width: (parent.width - 10) / 2
                        label: "学习方式"
                        value: page.view.strategy ?? ""
                    }
                    LeRobotRunMetric {
                        width: (parent.width - 10) / 2
                        label: "训练结果"
                        value: page.view.policySet === true ? "已设置" : "未设置"
                        highlight: page.view.policySet === true
                    }
                    LeRobotRunMetric {
                        width: (parent.width - 10) / 2
                        label: "采样帧率"
                        value: page.view.fps ?? ""
                    }
                }
                LeRobotPrimaryActionButton {
                    objectName: "lerobot-run-start"
                    visible: !page.busy
                    width: parent.width
                    label: "开始自主运行"
                    onPressed: page.view.canEvaluate === true ? () => page.evaluate.runPolicy() : null
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-run-stop"
                    visible: page.busy
                    width: parent.width
                    destructive: true
                    label: page.view.runStopLabel ?? "停止运行"
                    onPressed: page.stopAction
                }
                LeRobotSecondaryActionButton {
                    objectName: "lerobot-run-replay"
                    visible: !page.busy
                    width: parent.width
                    label: "回放数据集"
                    onPressed: page.view.canReplay === true ? () => page.evaluate.replay() : null
                }
            }
        }
    }
}
