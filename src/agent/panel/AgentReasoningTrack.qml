import QtQuick
import OrvexDeck

// The stepped reasoning slider: tap or drag picks the nearest level, the arrow keys,
// Home and End step; while the top level is chosen its effect plays (still and fully
// shown when motion is reduced).
Item {
    id: track

    property AgentComposerController controller: null
    property var efforts: []
    property int index: 0
    property bool maxed: false
    property var onSelect: null

    readonly property bool reduced: OrvexAccessibility.reduceNonEssentialMotion
    readonly property int count: efforts.length
    property real knob: index / Math.max(count - 1, 1)

    objectName: "agent-reasoning-slider"
    height: 30
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: "思考强度"
    Accessible.description: count > index ? efforts[index].label : ""
    // Assistive increase and decrease step one level; at an end there is nothing to select.
    Accessible.onIncreaseAction: if (index + 1 < count && typeof onSelect === "function") onSelect(index + 1)
    Accessible.onDecreaseAction: if (index > 0 && typeof onSelect === "function") onSelect(index - 1)

    Behavior on knob {
        NumberAnimation {
            duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(130)
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.22, 0.75, 0.24, 1.0, 1, 1]
        }
    }

    function pick(x) {
        if (typeof onSelect === "function" && controller)
            onSelect(controller.reasoningTrackIndex(x, width, count))
    }

    Keys.onPressed: event => {
        let next = -1
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Down) next = Math.max(0, index - 1)
        else if (event.key === Qt.Key_Right || event.key === Qt.Key_Up) next = Math.min(count - 1, index + 1)
        else if (event.key === Qt.Key_Home) next = 0
        else if (event.key === Qt.Key_End) next = count - 1
        if (next < 0)
            return
        event.accepted = true
        if (typeof onSelect === "function")
            onSelect(next)
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: track.efforts
            Item {
                required property var modelData
                objectName: "agent-reasoning-option-" + modelData.name
                width: track.width / Math.max(track.count, 1)
                height: track.height
            }
        }
    }

    AgentReasoningTrackPaint {
        id: paint
        objectName: "agent-reasoning-track-effect"
        anchors.fill: parent
        position: track.knob
        levels: track.count
        trackColor: OrvexTheme.palette.fill
        fillColor: Qt.rgba(OrvexTheme.palette.textPrimary.r, OrvexTheme.palette.textPrimary.g,
                           OrvexTheme.palette.textPrimary.b, OrvexTheme.dark ? 0.12 : 0.08)
        accentColor: OrvexTheme.palette.accent
        idleDotColor: Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                              OrvexTheme.palette.textTertiary.b, 0.46)
        passedDotColor: Qt.rgba(OrvexTheme.palette.textSecondary.r, OrvexTheme.palette.textSecondary.g,
                                OrvexTheme.palette.textSecondary.b, 0.66)
        knobColor: OrvexTheme.dark ? "#F4F4F5" : "white"
        knobEdgeColor: OrvexTheme.dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.08)
        shadowColor: OrvexTheme.palette.shadow
        reducedMotion: track.reduced
    }

    // The effect's four timelines.
    NumberAnimation {
        id: effects
        target: paint; property: "effectsSeconds"; from: 0; to: 1.65; duration: 1650; loops: Animation.Infinite
    }
    NumberAnimation { id: reveal; target: paint; property: "reveal"; duration: 1750 }
    NumberAnimation { id: fade; target: paint; property: "effectOpacity"; duration: 1700 }
    NumberAnimation { id: dots; target: paint; property: "dots"; duration: 280 }
    Timer {
        id: settle
        interval: 1700
        onTriggered: {
            if (track.maxed)
                return
            paint.reveal = 0
            effects.stop()
            paint.effectsSeconds = 0
        }
    }

    function syncEffects(initial) {
        settle.stop()
        if (reduced) {
            effects.stop()
            paint.effectsSeconds = 0
            reveal.stop(); fade.stop(); dots.stop()
            paint.reveal = paint.effectOpacity = paint.dots = maxed ? 1 : 0
            return
        }
        if (maxed) {
            if (!effects.running)
                effects.start()
            for (const [animation, prop] of [[reveal, "reveal"], [fade, "effectOpacity"], [dots, "dots"]]) {
                animation.stop()
                animation.from = initial ? 0 : paint[prop]
                animation.to = 1
                animation.start()
            }
            return
        }
        if (initial) {
            effects.stop()
            paint.effectsSeconds = paint.reveal = paint.effectOpacity = paint.dots = 0
            return
        }
        reveal.stop()
        for (const [animation, prop] of [[fade, "effectOpacity"], [dots, "dots"]]) {
            animation.stop()
            animation.from = paint[prop]
            animation.to = 0
            animation.start()
        }
        settle.start()
    }
    onMaxedChanged: syncEffects(false)
    onReducedChanged: syncEffects(false)
    Component.onCompleted: syncEffects(true)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => { track.forceActiveFocus(); track.pick(mouse.x) }
        onPositionChanged: mouse => { if (pressed) track.pick(mouse.x) }
    }
}
