import QtQuick
import OrvexDeck

// The dataset step among the workflow's settings: whether the dataset is verified, the
// project id and the task the demonstrations show, and whether (and how privately) it
// goes to the Hub, with the Hub's status while it does. Every edit is saved at once.
Column {
    id: step

    property var dataset: null // LeRobotDatasetStep

    readonly property var settings: dataset ? dataset.settings : ({})
    readonly property var status: settings.status ?? ({})
    readonly property var fields: settings.fields ?? ({})

    function openLogin() {
        loginOpener.open(token => step.dataset.login(token))
    }

    readonly property LeRobotHubLoginOpener loginOpener: LeRobotHubLoginOpener {}

    objectName: "lerobot-dataset-step"
    spacing: 14

    Text {
        width: parent.width
        text: "数据集"
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    Text {
        width: parent.width
        text: "确认示范数据的任务、保存位置和同步方式。训练会直接读取这里的内容。"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
        wrapMode: Text.Wrap
    }
    LeRobotStatusBlock {
        objectName: "lerobot-dataset-step-status"
        width: parent.width
        glyph: step.status.tone === "success" ? 0xE226 : 0xE1F5
        title: step.status.title ?? ""
        text: step.status.text ?? ""
        tone: step.status.tone ?? "neutral"
    }
    Repeater {
        model: [{ key: "datasetRepoId", label: "本地项目 ID（高级）" }, { key: "taskDescription", label: "任务描述" }]
        delegate: Column {
            required property var modelData
            width: step.width
            spacing: 6
            Text {
                text: modelData.label
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
            }
            LeRobotProfileTextField {
                objectName: "lerobot-dataset-step-field-" + modelData.key
                inputKey: objectName + "-input"
                width: parent.width
                value: step.fields[modelData.key] ?? ""
                onValueEdited: text => step.dataset.setText(modelData.key, text)
            }
        }
    }
    ProductCheckboxRow {
        objectName: "lerobot-dataset-step-push-to-hub"
        width: parent.width
        title: "同步到 Hugging Face Hub"
        subtitle: "关闭时仅保存在本机。"
        value: step.fields.pushToHub === true
        onChanged: on => step.dataset.setFlag("pushToHub", on)
    }
    // Shown but inert while the upload is off; it keeps its value.
    ProductCheckboxRow {
        objectName: "lerobot-dataset-step-private"
        width: parent.width
        title: "Hub 数据集设为私有"
        subtitle: "仅在开启同步时生效。"
        value: step.fields.datasetPrivate === true
        onChanged: step.fields.pushToHub === true ? on => step.dataset.setFlag("datasetPrivate", on) : null
    }
    LeRobotHubStatusRow {
        objectName: "lerobot-dataset-step-hub-status"
        width: parent.width
        hub: step.settings.hub ?? ({})
        loginName: "lerobot-dataset-step-hf-login"
        onLogin: () => step.openLogin()
    }
}
