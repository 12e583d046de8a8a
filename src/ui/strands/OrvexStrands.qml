import QtQuick
import OrvexDeck

// The animated brand background: flowing strands drawn by the strands shader, timed by
// the clock all strands views share. Blank until the shader has loaded; a still frame
// (time 1.6) while animations are disabled.
Item {
    id: strands

    property var colors: ["#16A0F9", "#F98E27", "#7C3AED"]
    property int integerParameter: 3
    // Shape parameters 1 to 19.
    property var shape: [0.5, 1, 1.9, 0.8, 2.6, 3, 1, 0, 0.6, 1.5, 0.02, 1.5, 0.5, 8, 0, 10, 3, 0, 0]

    property alias time: frame.time
    readonly property bool still: OrvexPageMotion.animationsDisabled
    readonly property bool ready: OrvexStrandsEngine.loaded
    readonly property alias ticking: frame.running

    function sync() {
        if (still)
            time = 1.6
    }
    onStillChanged: {
        sync()
        if (!still)
            time = OrvexStrandsEngine.now()
    }
    Component.onCompleted: {
        sync()
        if (!ready)
            OrvexStrandsEngine.requestPrecache()
    }

    // The clock's reading and the shader's inputs, each frame, in C++.
    OrvexStrandsFrame {
        id: frame
        effect: shader
        running: strands.ready && !strands.still && strands.visible
        integerParameter: strands.integerParameter
        colors: strands.colors
        shape: strands.shape
        dark: OrvexTheme.dark
    }

    ShaderEffect {
        id: shader
        anchors.fill: parent
        visible: strands.ready
        fragmentShader: strands.ready ? OrvexStrandsEngine.shaderUrl : ""

        // Written by the frame above.
        property vector4d u0
        property vector4d u1
        property vector4d u2
        property vector4d u3
        property vector4d u4
        property vector4d u5
        property vector4d u6
        property vector4d u7
        property vector4d u8
        property vector4d u9
        property vector4d u10
        property vector4d u11
        property vector4d u12
    }
}
