import QtQuick
import OrvexDeck

// Stands in for the workflow while the managed runtime is not usable: checking, offer,
// installing, paused and problem states, all read from the gate's view (C++).
Item {
    id: gate

    property LeRobotRuntimeGate runtime: null
    // What is drawn: the runtime gate's view, or one handed in (screenshots).
    property var view: runtime ? runtime.view : ({})

    objectName: "lerobot-runtime-gate"

    component Metric: Column {
        property string label
        property string value
        width: 120
        spacing: 2
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.label
            font.pixelSize: 12
            color: OrvexTheme.palette.textTertiary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.value
            font.pixelSize: 15
            font.weight: Font.Bold
            color: OrvexTheme.palette.textPrimary
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(500, gate.width - 48)
        spacing: 14

        LeRobotGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: gate.view.glyph || 0
            size: 40
            color: OrvexTheme.palette.accent
        }
        Text {
            objectName: "lerobot-runtime-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: gate.view.title || ""
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            objectName: "lerobot-runtime-explanation"
            width: parent.width
            visible: typeof gate.view.explanation === "string"
            horizontalAlignment: Text.AlignHCenter
            text: gate.view.explanation || ""
            font.pixelSize: 14
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "lerobot-runtime-summary"
            visible: gate.view.showsSummary === true
            anchors.horizontalCenter: parent.horizontalCenter
            width: metrics.width + 24
            height: metrics.height + 20
            radius: 10
            color: OrvexTheme.palette.fill
            Row {
                id: metrics
                anchors.centerIn: parent
                spacing: 0
                Metric { label: "下载"; value: gate.view.summaryDownload || "" }
                Rectangle { width: 1; height: 32; color: OrvexTheme.palette.separator }
                Metric { label: "安装后"; value: gate.view.summaryInstalled || "" }
                Rectangle { width: 1; height: 32; color: OrvexTheme.palette.separator }
                Metric { label: "所需空间"; value: gate.view.summaryRequired || "" }
            }
        }

        // The action area.
        Column {
            objectName: "lerobot-runtime-progress"
            visible: gate.view.action === "progress"
            width: parent.width
            spacing: 8
            OrvexProgressBar {
                width: parent.width
                height: 5
                value: gate.view.determinate ? gate.view.fraction : null
                semanticLabel: "SO-ARM101 支持文件准备进度"
            }
            Text {
                objectName: "lerobot-runtime-stage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: gate.view.stageText || ""
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            Text {
                width: parent.width
                visible: (gate.view.bytesText || "").length > 0
                horizontalAlignment: Text.AlignHCenter
                text: gate.view.bytesText || ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
            }
            Text {
                width: parent.width
                visible: gate.view.showsLocalNote === true
                horizontalAlignment: Text.AlignHCenter
                text: "无需操作。首次初始化可能需要几分钟，请保持 OrvexDeck 打开。"
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
                wrapMode: Text.Wrap
            }
        }
        Column {
            visible: gate.view.action === "loadingOffer" || gate.view.action === "readingLocal"
            width: parent.width
            spacing: 8
            OrvexSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 22
            }
            Text {
                objectName: "lerobot-runtime-spinner-text"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: gate.view.spinnerText || ""
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
        }
        Flow {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, childrenRect.width)
            visible: (gate.view.primaryLabel || "").length > 0
            spacing: 10
            LeRobotPrimaryActionButton {
                objectName: "lerobot-runtime-primary"
                label: gate.view.primaryLabel || ""
                onPressed: {
                    if (!gate.runtime)
                        return null
                    switch (gate.view.action) {
                    case "continueOrRepair": return () => gate.runtime.continueWithExisting()
                    case "repair": return () => gate.runtime.repairOnline()
                    default: return () => gate.runtime.download()
                    }
                }
            }
            LeRobotSecondaryActionButton {
                objectName: "lerobot-runtime-repair"
                visible: (gate.view.secondaryLabel || "").length > 0
                label: gate.view.secondaryLabel || ""
                onPressed: gate.runtime ? () => gate.runtime.repairOnline() : null
            }
        }
        Text {
            objectName: "lerobot-runtime-message"
            width: parent.width
            visible: typeof gate.view.message === "string"
            horizontalAlignment: Text.AlignHCenter
            text: gate.view.message || ""
            font.pixelSize: 13
            color: OrvexTheme.palette.danger
            wrapMode: Text.Wrap
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-runtime-pause"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: gate.view.showsPause === true
            label: "暂停下载"
            onPressed: gate.runtime ? () => gate.runtime.pause() : null
        }
    }
}
