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

    property real time: OrvexStrandsEngine.now()
    readonly property bool still: OrvexPageMotion.animationsDisabled
    readonly property bool ready: OrvexStrandsEngine.loaded
    readonly property alias ticking: ticker.running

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

    FrameAnimation {
        id: ticker
        running: strands.ready && !strands.still && strands.visible
        onTriggered: strands.time = OrvexStrandsEngine.now()
    }

    ShaderEffect {
        id: effect
        anchors.fill: parent
        visible: strands.ready
        fragmentShader: strands.ready ? OrvexStrandsEngine.shaderUrl : ""

        readonly property var packed: OrvexStrandsEngine.uniforms(width, height, strands.time,
            strands.integerParameter, strands.colors, strands.shape, OrvexTheme.dark)
        property vector4d u0: packed[0]
        property vector4d u1: packed[1]
        property vector4d u2: packed[2]
        property vector4d u3: packed[3]
        property vector4d u4: packed[4]
        property vector4d u5: packed[5]
        property vector4d u6: packed[6]
        property vector4d u7: packed[7]
        property vector4d u8: packed[8]
        property vector4d u9: packed[9]
        property vector4d u10: packed[10]
        property vector4d u11: packed[11]
        property vector4d u12: packed[12]
    }
}
