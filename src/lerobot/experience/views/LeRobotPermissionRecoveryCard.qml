import QtQuick
import OrvexDeck

// A serial port or camera that cannot be used: the guidance in a warning block, the
// command to run (selectable) when there is one, and the actions the guidance allows;
// every button waits while a task is active.
Column {
    id: card

    // {title, message, actionLabel, terminalCommand, settingsLabel, hasSettings}
    property var guidance: ({})
    property bool busy: false
    property var onRetry: null
    property var onOpenSettings: null
    property var onOpenTerminal: null
    property var onCopyCommand: null

    readonly property string _command: guidance.terminalCommand || ""

    spacing: 10

    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE077
        tone: "warning"
        title: card.guidance.title || ""
        text: card.guidance.message || ""
    }
    Rectangle {
        visible: card._command.length > 0
        width: parent.width
        height: commandText.implicitHeight + 20
        radius: 8
        color: OrvexTheme.palette.fill
        TextEdit {
            id: commandText
            objectName: "lerobot-recovery-command"
            x: 12
            y: 10
            width: parent.width - 24
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: card._command
            font.family: "monospace"
            font.pixelSize: 12
            color: OrvexTheme.palette.textPrimary
            selectionColor: OrvexTheme.palette.accentSoft
        }
    }
    Flow {
        width: parent.width
        spacing: 10
        LeRobotSecondaryActionButton {
            objectName: "lerobot-recovery-settings"
            visible: card.guidance.hasSettings === true && card.onOpenSettings !== null
            label: card.guidance.settingsLabel || "打开系统设置"
            onPressed: card.busy ? null : card.onOpenSettings
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-recovery-terminal"
            visible: card._command.length > 0 && card.onOpenTerminal !== null
            label: "打开终端并运行"
            onPressed: card.busy ? null : () => card.onOpenTerminal(card._command)
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-recovery-copy"
            visible: card._command.length > 0 && card.onCopyCommand !== null
            label: "复制终端命令"
            onPressed: card.busy ? null : () => card.onCopyCommand(card._command)
        }
        LeRobotPrimaryActionButton {
            objectName: "lerobot-recovery-retry"
            label: card.guidance.actionLabel || ""
            onPressed: card.busy ? null : card.onRetry
        }
    }
}
