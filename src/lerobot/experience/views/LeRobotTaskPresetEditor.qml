import QtQuick
import OrvexDeck

// What the arm should learn: the three task presets, the description as free text (each
// edit saved at once) and, for an advanced preset, the warning with the way back to the
// recommended first task. All wait while a task runs.
Column {
    id: editor

    property var record: null // LeRobotRecordStep
    readonly property var view: record ? record.view : ({})
    readonly property bool busy: view.busy === true
    readonly property var warning: view.advancedTask ?? ({})

    objectName: "lerobot-task-preset-editor"
    spacing: 10

    Text {
        text: "选择一个任务"
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    LeRobotInlineChoiceGroup {
        width: parent.width
        options: (editor.view.taskPresets ?? []).map(preset => ({ value: preset.id, title: preset.title,
                                                                  detail: preset.detail, badge: preset.badge,
                                                                  recommended: preset.recommended,
                                                                  selected: preset.selected }))
        onChanged: editor.busy ? null : id => editor.record.applyTaskPreset(id)
    }
    Text {
        text: "希望机械臂完成什么任务"
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
    }
    LeRobotProfileTextField {
        objectName: "lerobot-task-description-field"
        width: parent.width
        enabled: !editor.busy
        value: editor.view.fields ? editor.view.fields.taskDescription ?? "" : ""
        onValueEdited: text => editor.record.setText("taskDescription", text)
    }
    Column {
        visible: editor.warning.title !== undefined
        width: parent.width
        spacing: 8
        LeRobotStatusBlock {
            objectName: "lerobot-task-advanced-warning"
            width: parent.width
            tone: "warning"
            title: editor.warning.title ?? ""
            text: editor.warning.message ?? ""
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-task-use-recommended"
            label: "改用首次推荐任务"
            onPressed: editor.busy ? null : () => editor.record.applyTaskPreset("pick-and-place")
        }
    }
}
