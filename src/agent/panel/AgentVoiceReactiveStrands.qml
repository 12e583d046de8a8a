import QtQuick
import OrvexDeck

// The strands as the panel's companion: a resting knot that turns into a voice wave
// while the user dictates. The level follower runs on a frame animation that stops
// itself once the wave has died away.
Item {
    id: strands

    property bool listening: false
    property real level: 0
    property real energy: 0
    property real sizeFactor: 0.76
    property real spread: 12
    // The resting-to-listening transition, 650 ms each way.
    property real rec: listening ? 1 : 0

    readonly property alias follower: follower
    readonly property alias ticking: ticker.running
    readonly property real eased: rec < 0.5 ? 4 * rec * rec * rec : 1 - Math.pow(-2 * rec + 2, 3) / 2

    objectName: "agent-voice-strands"

    Behavior on rec {
        NumberAnimation { id: recAnimation; duration: 650; easing.type: Easing.InOutCubic }
    }

    AgentVoiceLevelFollower {
        id: follower
        listening: strands.listening
        level: strands.level
        transitionMoving: recAnimation.running
    }

    FrameAnimation {
        id: ticker
        running: follower.ticking
        onTriggered: follower.tickAt(elapsedTime)
    }

    OrvexStrands {
        objectName: "agent-strands-view"
        anchors.fill: parent
        integerParameter: 3
        colors: ["#16A0F9", "#F98E27", "#7C3AED"]
        shape: AgentStrandsShapes.voice(strands.eased, follower.speaking, strands.sizeFactor, strands.energy, strands.spread)
    }
}
