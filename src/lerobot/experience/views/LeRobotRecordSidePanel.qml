import QtQuick
import OrvexDeck

// The record page's side column: the phase, the operator's guide, the progress, the
// task, the estimates and the buttons of the moment (episode controls while the
// recorder runs, start or continue when idle).
LeRobotWorkbenchCard {
    id: panel

    property var record: null
    property var view: ({})
    property var onDataset: null
    property var onParameters: null

    readonly property bool busy: view.busy === true
    readonly property var guide: view.guide ?? ({})
    readonly property var progress: view.progress ?? ({})

    objectName: "lerobot-record-side-panel"
    spacing: 16

    Column {
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: phaseTitle.implicitHeight
            Text {
                id: phaseTitle
                text: "采集进度"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                objectName: "lerobot-record-phase"
                anchors.right: parent.right
                text: panel.view.phaseWord ?? ""
                font.pixelSize: 13
                color: OrvexTheme.palette.accent
            }
        }
        LeRobotStatusBlock {
            objectName: "lerobot-record-operator-guide"
            width: parent.width
            title: panel.guide.title ?? ""
            text: panel.guide.text ?? ""
            tone: panel.guide.tone ?? "neutral"
        }
        Column {
            visible: panel.progress.fraction !== undefined
            width: parent.width
            spacing: 6
            Rectangle {
                objectName: "lerobot-record-progress"
                width: parent.width
                height: 3
                radius: 1.5
                color: OrvexTheme.palette.border
                Accessible.name: "采集进度"
                Rectangle {
                    width: parent.width * (panel.progress.fraction ?? 0)
                    height: parent.height
                    radius: parent.radius
                    color: OrvexTheme.palette.accent
                }
            }
            Text {
                visible: (panel.progress.detail ?? "").length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: panel.progress.detail ?? ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textSecondary
            }
        }
        LeRobotTaskBubble {
            width: parent.width
            text: panel.view.taskText ?? ""
        }
        Grid {
            width: parent.width
            columns: 2
            rowSpacing: 10
            columnSpacing: 10
            Repeater {
                model: panel.view.metrics ?? []
                delegate: LeRobotRunMetric {
                    required property var modelData
                    width: (panel.width - 2 * panel.spacing - 10) / 2
                    label: modelData.label
                    value: modelData.value
                    highlight: modelData.highlight === true
                }
            }
        }
        Text {
            visible: !panel.busy
            width: parent.width
            wrapMode: Text.Wrap
            text: panel.view.idleNote ?? ""
            font.pixelSize: 11
            color: OrvexTheme.palette.textTertiary
        }

        // While recording: the episode controls.
        Column {
            visible: panel.busy
            width: parent.width
            spacing: 8
            LeRobotPrimaryActionButton {
                objectName: "lerobot-record-episode-done"
                width: parent.width
                label: panel.view.primaryEpisodeLabel ?? ""
                onPressed: panel.view.episodeControls ? () => panel.record.episodeDone() : null
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-record-episode-redo"
                width: parent.width
                label: "重新采集本条"
                onPressed: panel.view.episodeControls ? () => panel.record.episodeRedo() : null
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-record-finish"
                width: parent.width
                destructive: true
                label: "结束并保存"
                onPressed: panel.view.canStopGracefully ? () => panel.record.stopGracefully() : null
            }
        }
        // Idle: start, or continue and check a dataset already recorded.
        Column {
            visible: !panel.busy
            width: parent.width
            spacing: 8
            LeRobotPrimaryActionButton {
                objectName: panel.view.datasetReady ? "lerobot-record-to-dataset" : "lerobot-record-start"
                width: parent.width
                label: panel.view.datasetReady ? "下一步：检查数据" : "开始采集"
                onPressed: panel.view.datasetReady ? panel.onDataset
                           : panel.view.canRecord ? () => panel.record.start() : null
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-record-continue"
                visible: panel.view.datasetReady === true
                width: parent.width
                label: "继续采集"
                onPressed: panel.view.canRecord ? () => panel.record.start() : null
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-record-edit-parameters"
                width: parent.width
                label: "修改采集参数"
                onPressed: panel.onParameters
            }
        }
    }
}
