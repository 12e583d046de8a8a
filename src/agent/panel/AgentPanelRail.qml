import QtQuick
import OrvexDeck

// The side rail: its open cards share its height, ease into place over 180 ms (the page
// curve; at once without animations) whenever a card opens, closes or moves, and follow
// their grips: a divider between two cards moves their boundary, a card's reorder handle
// drags it to another place. A card under 140 px keeps its 140 px layout, clipped.
// Every known card has its slot, whatever the order, so a card keeps its state when the
// cards change places.
Item {
    id: rail

    // [{ id, open }] in the shell's order.
    property var entries: []
    // By id: the card's component.
    property var cards: ({})
    // Called with the complete new order of ids.
    property var onReorder: null
    readonly property alias layout: railState

    objectName: "agent-panel-rail"

    AgentRailState {
        id: railState
        entries: rail.entries
        railHeight: rail.height
        onMotionStarted: {
            motion.stop()
            const duration = OrvexPageMotion.duration(180)
            if (duration <= 0) {
                railState.progress = 1
                return
            }
            motion.duration = duration
            motion.start()
        }
        onReorderRequested: order => {
            if (typeof rail.onReorder === "function")
                rail.onReorder(order)
        }
    }

    NumberAnimation {
        id: motion
        target: railState
        property: "progress"
        from: 0
        to: 1
    }

    Repeater {
        model: Object.keys(rail.cards)
        delegate: Item {
            id: slot
            required property string modelData
            readonly property var geometry: railState.cards[modelData]
            readonly property bool placed: geometry !== undefined && geometry.shown

            objectName: "rail-" + modelData
            visible: placed
            enabled: placed && geometry.interactive
            x: placed ? (1 - geometry.reveal) * 28 : 0
            y: placed ? geometry.top : 0
            z: placed ? geometry.z : 0
            width: rail.width
            height: placed ? geometry.height : 0
            opacity: placed ? geometry.reveal : 0
            clip: height < 140

            Loader {
                objectName: "rail-card-" + slot.modelData
                width: slot.width
                height: Math.max(slot.height, 140)
                active: slot.placed
                sourceComponent: rail.cards[slot.modelData]
            }

            AgentRailDragGrip {
                objectName: "agent-rail-reorder-" + slot.modelData
                visible: slot.placed && slot.geometry.reorderGrip
                reorder: true
                space: rail
                anchors.horizontalCenter: parent.horizontalCenter
                y: 13 - height / 2
                active: railState.draggingId === slot.modelData
                onStart: () => railState.startReorder(slot.modelData)
                onUpdate: delta => railState.updateReorder(slot.modelData, delta)
                onEnd: () => railState.endReorder(slot.modelData)
            }
        }
    }

    // One divider per card, over the gap above it while it follows another open card;
    // each keeps its handle through a drag (the frame is made again at every step).
    Repeater {
        model: Object.keys(rail.cards)
        delegate: AgentRailDragGrip {
            required property string modelData
            readonly property var divider: railState.dividers[modelData]
            objectName: "agent-rail-divider-" + modelData
            visible: divider !== undefined
            space: rail
            z: 10
            y: divider !== undefined ? divider.top : 0
            width: rail.width
            height: divider !== undefined ? divider.height : 0
            active: divider !== undefined && divider.active
            onStart: () => railState.startDivider(modelData)
            onUpdate: delta => {
                if (divider !== undefined)
                    railState.updateDivider(divider.upperId, modelData, delta)
            }
            onEnd: () => railState.endDivider()
        }
    }
}
