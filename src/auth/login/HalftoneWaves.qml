import QtQuick
import OrvexDeck

// The showcase picture: halftone dots riding slow waves, painted by our own shader.
// The clock runs while animations are allowed; otherwise the picture rests at 1.6 s.
ShaderEffect {
    id: waves

    property color ink: OrvexTheme.dark ? "#F79A2A" : OrvexTheme.colors.accent
    property color ground: "#F2F3F5"

    property real areaWidth: width
    property real areaHeight: height
    property real inkR: ink.r
    property real inkG: ink.g
    property real inkB: ink.b
    property real backgroundR: ground.r
    property real backgroundG: ground.g
    property real backgroundB: ground.b
    property real time: 1.6

    readonly property bool still: OrvexPageMotion.animationsDisabled

    fragmentShader: "qrc:/OrvexDeck/assets/shaders/halftone_waves.frag.qsb"
    blending: false

    // Seconds since the animation (re)started, advanced every frame.
    FrameAnimation {
        id: clock
        running: !waves.still && waves.visible
        property real elapsed: 0
        onTriggered: {
            elapsed += frameTime
            waves.time = elapsed
        }
        onRunningChanged: {
            if (!running)
                waves.time = 1.6
        }
    }
}
