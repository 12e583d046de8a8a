import QtQuick
import OrvexDeck

// The strands flying from where they were to their new home under a sent message
// (1400 ms on the emphasized curve). The target appears only once the new message is in
// the conversation; the flight waits for it at most 40 frames, then gives up. It reads
// the target every frame, so it follows a conversation that still scrolls.
Item {
    id: flight

    property rect startRect
    property real startSize: 0.76
    property real startSpread: 12
    // Gives the target rectangle in this item's coordinates, or null.
    property var target: null
    property var onDone: null

    property var lastTarget: null
    property int misses: 0
    property real t: 0
    readonly property real u: AgentStrandsShapes.emphasized(t)
    readonly property rect shown: lastTarget ? AgentFlightPath.rectAt(startRect, lastTarget, u) : startRect
    property bool finished: false

    objectName: "agent-strands-flight"
    enabled: false

    function finish() {
        if (finished)
            return
        finished = true
        if (typeof onDone === "function")
            onDone()
    }

    // After the first frame, once per frame until the target is there.
    FrameAnimation {
        running: !run.running && !flight.finished && flight.lastTarget === null
        onTriggered: {
            const found = flight.target ? flight.target() : null
            if (found) {
                flight.lastTarget = found
                run.start()
                return
            }
            flight.misses += 1
            if (flight.misses > 40)
                flight.finish()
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
        duration: 1400
        onFinished: flight.finish()
    }

    OrvexStrands {
        objectName: "agent-strands-flight-view"
        x: flight.shown.x
        y: flight.shown.y
        width: flight.shown.width
        height: flight.shown.height
        integerParameter: 3
        colors: ["#16A0F9", "#F98E27", "#7C3AED"]
        shape: run.running || flight.t > 0
               ? AgentStrandsShapes.preset(flight.startSize + (0.6 - flight.startSize) * flight.u, flight.t,
                                           flight.startSpread + (12 - flight.startSpread) * flight.u, 0)
               : AgentStrandsShapes.preset(flight.startSize, 0, flight.startSpread, 0)
    }
}
