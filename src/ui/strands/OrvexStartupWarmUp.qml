import QtQuick
import OrvexDeck

// Invisible start-up warm-up at the bottom-left corner: once the strands shader has
// loaded it draws, for three frames and at almost zero opacity, samples of what the
// first screens draw (strands, glass, text, icon glyphs), so their pipelines and
// glyph caches are ready before they are needed; then it is empty for the run.
Item {
    id: warmUp

    property int framesLeft: 0
    readonly property bool drawing: framesLeft >= 1
    // The host keeps its window transparent until it reveals it; the samples are drawn
    // once it is fully shown, so their first-time shader and glyph work does not hold
    // up the frames before the reveal.
    readonly property bool windowShown: Window.window !== null && Window.window.opacity >= 1
    property bool _started: false

    objectName: "orvex-startup-warm-up"
    width: drawing ? samples.implicitWidth : 0
    height: drawing ? samples.implicitHeight : 0

    function begin() {
        framesLeft = 3
        warmTextInput()
    }

    // Once per run: when the shader has loaded and the window is fully shown.
    function beginWhenReady() {
        if (_started || !OrvexStrandsEngine.loaded || !windowShown)
            return
        _started = true
        begin()
    }

    // Opens and closes the input method once, unless a text field has the focus.
    function warmTextInput() {
        const focused = Window.activeFocusItem
        if (focused && (focused instanceof TextInput || focused instanceof TextEdit))
            return
        Qt.inputMethod.show()
        Qt.callLater(Qt.inputMethod.hide)
    }

    Component.onCompleted: {
        if (!OrvexStrandsEngine.warmUpAllowed)
            return
        if (OrvexStrandsEngine.loaded)
            beginWhenReady()
        else
            OrvexStrandsEngine.requestPrecache()
    }
    onWindowShownChanged: {
        if (OrvexStrandsEngine.warmUpAllowed)
            beginWhenReady()
    }
    Connections {
        target: OrvexStrandsEngine
        enabled: OrvexStrandsEngine.warmUpAllowed
        function onStateChanged() { warmUp.beginWhenReady() }
    }

    FrameAnimation {
        running: warmUp.drawing
        onTriggered: warmUp.framesLeft = Math.max(0, warmUp.framesLeft - 1)
    }

    Loader {
        id: samples
        active: warmUp.drawing
        enabled: false
        Accessible.ignored: true
        sourceComponent: Row {
            readonly property var baseShape: [0.5, 1, 1.9, 0.8, 2.6, 3, 1, 0, 0.6, 1.5, 0.02, 1.5, 0.5, 8, 0, 10, 3, 0, 0]
            OrvexStrands { width: 48; height: 48; shape: parent.baseShape }
            OrvexStrands {
                width: 288; height: 96
                shape: [0.5, 1, 1.9, 0.8, 2.6, 3, 1, 0, 0.6, 1.5, 0.02, 1.5, 1, 0, 1, 10, 3, 0, 0]
            }
            OrvexStrands {
                width: 288; height: 96
                shape: [0.5, 1, 1.9, 0.8, 2.6, 3, 1, 0, 0.6, 1.5, 0.02, 1.5, 1, 0, 1, 10, 3, 1, 0.5]
            }
            Rectangle {
                width: 480; height: 140
                radius: 24
                color: "#05888888"
                clip: true
                Column {
                    Row {
                        Text { text: "输入任务 Aa"; font.pixelSize: 14; color: "#05FFFFFF" }
                        Text { text: "模型思考强度 0123"; font.pixelSize: 12; color: "#05FFFFFF" }
                    }
                    Row {
                        Text { font.family: OrvexIcons.family; font.pixelSize: 16; color: "#05FFFFFF"; text: OrvexIcons.glyph(0xE13D) }
                        Text { font.family: OrvexIcons.family; font.pixelSize: 18; color: "#05FFFFFF"; text: OrvexIcons.glyph(0xE55A) }
                        Text { font.family: OrvexIcons.family; font.pixelSize: 16; color: "#05FFFFFF"; text: OrvexIcons.glyph(0xE04A) }
                    }
                }
            }
            Rectangle { width: 8; height: 8; color: "#05FFFFFF"; opacity: 0.5 }
        }
    }
}
