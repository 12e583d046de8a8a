import QtQuick
import OrvexDeck

// After training ran out of accelerator memory: the current and the recommended batch
// size, the smaller batch and, for SmolVLA, ACT; the page adds the way to the training
// parameters. Buttons wait while a task runs.
Column {
    id: card

    // {title, message, reducedBatch, canReduce, canSwitch}
    property var memory: ({})
    property bool busy: false
    property var onReduce: null
    property var onSwitch: null
    // "查看训练参数"; none: no link.
    property var onShowParameters: null

    visible: memory !== undefined && memory.title !== undefined
    spacing: 10

    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE077
        title: card.memory.title ?? ""
        text: card.memory.message ?? ""
        tone: "error"
    }
    Flow {
        width: parent.width
        spacing: 8
        LeRobotPrimaryActionButton {
            objectName: "lerobot-training-reduce-batch"
            visible: card.memory.canReduce === true
            label: "降低到 " + (card.memory.reducedBatch ?? "")
            onPressed: card.busy ? null : card.onReduce
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-training-switch-act"
            visible: card.memory.canSwitch === true
            label: "改用 ACT"
            onPressed: card.busy ? null : card.onSwitch
        }
        LeRobotLinkButton {
            objectName: "lerobot-training-show-parameters"
            visible: typeof card.onShowParameters === "function"
            label: "查看训练参数"
            onPressed: card.busy ? null : card.onShowParameters
        }
    }
}
