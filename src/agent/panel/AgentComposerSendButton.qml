import QtQuick
import OrvexDeck

// The composer's round action button: send, queue into the running turn, stop, or
// start and stop dictation, as the controller's state decides.
OrvexTapTarget {
    id: button

    property AgentComposerController controller: null

    readonly property bool _listening: controller !== null && controller.listening
    readonly property bool _enabled: controller !== null && controller.actionEnabled
    readonly property string _icon: controller ? controller.actionIcon : "microphone"
    objectName: "agent-composer-send"
    width: 32
    height: 32
    borderRadius: 16
    pressedScale: 0.92
    drawsFocusRing: false
    pointerExitCancelsPress: true
    semanticLabel: controller ? controller.actionTooltip : ""
    onTap: _enabled ? () => button.controller.activateAction() : null

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: button._listening ? "transparent"
             : !button._enabled ? Qt.rgba(1, 1, 1, 0.28)
             : button.hovered ? Qt.rgba(1, 1, 1, 0.82) : "white"
        Behavior on color {
            ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140) }
        }
    }

    // The icon that was shown before the latest change, leaving as the new one arrives.
    Text {
        id: outgoing
        objectName: "agent-composer-send-icon-outgoing"
        anchors.centerIn: parent
        font.family: OrvexIcons.family
        opacity: 0
        ParallelAnimation {
            id: swapOut
            readonly property var easeIn: [0.42, 0, 1, 1, 1, 1]
            NumberAnimation {
                target: outgoing; property: "opacity"; from: 1; to: 0; duration: OrvexPageMotion.duration(300)
                easing.type: Easing.BezierSpline; easing.bezierCurve: swapOut.easeIn
            }
            NumberAnimation {
                target: outgoing; property: "scale"; from: 1; to: 0.5; duration: OrvexPageMotion.duration(300)
                easing.type: Easing.BezierSpline; easing.bezierCurve: swapOut.easeIn
            }
            NumberAnimation {
                target: outgoing; property: "rotation"; from: 0; to: 45; duration: OrvexPageMotion.duration(300)
                easing.type: Easing.BezierSpline; easing.bezierCurve: swapOut.easeIn
            }
        }
    }

    // Keyed by the running, listening and content flags: every change cross-fades.
    Text {
        id: glyph
        objectName: "agent-composer-send-icon"
        property string key: button.controller ? button.controller.actionKey : ""
        // The look last settled on screen: the bindings of one state change land in any
        // order, so it is taken once they have all run.
        property var settled: null
        function settle() { settled = { text: text, color: color, size: font.pixelSize } }
        anchors.centerIn: parent
        font.family: OrvexIcons.family
        font.pixelSize: button._listening ? 18 : 15
        text: OrvexIcons.glyph(button._icon === "stop-recording" ? 0xE083 : button._icon === "send" ? 0xE04A
                             : button._icon === "stop" ? 0xE167 : 0xE118)
        color: button._listening ? "#EF4444" : Qt.rgba(0x1F / 255, 0x20 / 255, 0x23 / 255, button._enabled ? 1 : 0.65)
        Component.onCompleted: settle()
        onTextChanged: Qt.callLater(settle)
        onColorChanged: Qt.callLater(settle)
        onKeyChanged: {
            Qt.callLater(settle)
            if (OrvexPageMotion.animationsDisabled || settled === null)
                return
            outgoing.text = settled.text
            outgoing.color = settled.color
            outgoing.font.pixelSize = settled.size
            swapOut.restart()
            swap.restart()
        }
        ParallelAnimation {
            id: swap
            NumberAnimation { target: glyph; property: "opacity"; from: 0; to: 1; duration: OrvexPageMotion.duration(300); easing.type: Easing.OutBack }
            NumberAnimation { target: glyph; property: "scale"; from: 0.5; to: 1; duration: OrvexPageMotion.duration(300); easing.type: Easing.OutBack }
            NumberAnimation { target: glyph; property: "rotation"; from: 45; to: 0; duration: OrvexPageMotion.duration(300); easing.type: Easing.OutBack }
        }
    }

    OrvexToolTip {
        shown: button.hovered && button.semanticLabel.length > 0
        text: button.semanticLabel
    }
}
