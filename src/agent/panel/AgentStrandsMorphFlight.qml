import QtQuick
import OrvexDeck

// The strands turning from the knot at home into a ring around a firmware card, or back
// (900 ms on the emphasized curve). Towards a card it first waits until the card stands
// still for 3 frames (at most 91 frames; without a card by then it gives up); home it
// leaves at once. Both ends are read again every frame.
Item {
    id: flight

    property rect startRect
    // Give rectangles in this item's coordinates, or null.
    property var target: null
    property var startProvider: null
    property bool homeBound: false
    property var onDone: null

    property var lastTarget: null
    property var previousTarget: null
    property int stillPolls: 0
    property int polls: 0
    property bool started: false
    property real t: 0
    readonly property real e: AgentStrandsShapes.emphasized(t)
    // 0 at home (the knot), 1 at the card (the ring).
    readonly property real p: homeBound ? 1 - e : e
    readonly property rect homeRect: homeBound ? (lastTarget ? lastTarget : startRect) : startRect
    readonly property rect cardRect: homeBound ? startRect : (lastTarget ? lastTarget : startRect)
    readonly property rect shown: started ? AgentFlightPath.rectAt(homeRect, cardRect, p) : startRect
    property bool finished: false

    objectName: "agent-strands-morph-flight"
    enabled: false

    Component.onCompleted: {
        if (homeBound) {
            lastTarget = target ? target() : null
            started = true
            run.start()
        }
    }

    function finish() {
        if (finished)
            return
        finished = true
        if (typeof onDone === "function")
            onDone()
    }

    // Towards a card: wait for it to settle.
    FrameAnimation {
        running: !flight.homeBound && !flight.started && !flight.finished
        onTriggered: {
            flight.polls += 1
            const found = flight.target ? flight.target() : null
            flight.stillPolls = found && flight.previousTarget && AgentFlightPath.near(found, flight.previousTarget)
                                ? flight.stillPolls + 1 : 0
            flight.previousTarget = found
            const fresher = flight.startProvider ? flight.startProvider() : null
            if (fresher)
                flight.startRect = fresher
            if (found && (flight.stillPolls >= 3 || flight.polls >= 91)) {
                flight.lastTarget = found
                flight.started = true
                run.start()
            } else if (!found && flight.polls > 90) {
                flight.finish()
            }
        }
    }
    FrameAnimation {
        running: run.running
        onTriggered: {
            const found = flight.target ? flight.target() : null
            if (found)
                flight.lastTarget = found
        }
    }
    NumberAnimation {
        id: run
        target: flight
        property: "t"
        from: 0
        to: 1
        duration: 900
        onFinished: flight.finish()
    }

    OrvexStrands {
        objectName: "agent-strands-morph-view"
        x: flight.shown.x
        y: flight.shown.y
        width: flight.shown.width
        height: flight.shown.height
        integerParameter: 3
        colors: ["#16A0F9", "#F98E27", "#7C3AED"]
        shape: flight.started ? AgentStrandsShapes.preset(0.6, 1, 12 * (1 - flight.p), flight.p)
                              : flight.homeBound ? AgentStrandsShapes.preset(0.6, 1, 0, 1)
                                                 : AgentStrandsShapes.preset(0.6, 1, 12, 0)
    }
}
