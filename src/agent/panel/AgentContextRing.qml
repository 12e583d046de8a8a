import QtQuick
import OrvexDeck

// How full the model's context window is; it turns while the session compresses.
Item {
    id: ring

    property AgentComposerController controller: null

    objectName: "agent-context-ring"
    readonly property bool compressing: controller !== null && controller.contextStatus === 3
    readonly property string label: controller ? controller.contextLabel : ""
    readonly property bool turning: compressing && !OrvexAccessibility.reduceNonEssentialMotion
    width: 18
    height: 18

    AgentContextRingPaint {
        id: paint
        anchors.fill: parent
        anchors.margins: 1.5
        progress: ring.controller ? ring.controller.contextRatio : 0
        progressColor: {
            const status = ring.controller ? ring.controller.contextStatus : 0
            return status === 0 ? OrvexTheme.palette.accent : status === 1 ? OrvexTheme.palette.warning
                                                                             : OrvexTheme.palette.danger
        }
        trackColor: Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                            OrvexTheme.palette.textTertiary.b, 0.26)
        centerColor: Qt.rgba(OrvexTheme.palette.surface.r, OrvexTheme.palette.surface.g,
                             OrvexTheme.palette.surface.b, 0.94)
        Behavior on progress {
            NumberAnimation {
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(260)
                easing.type: Easing.OutCubic
            }
        }
        RotationAnimator on rotation {
            running: ring.turning
            from: 0
            to: 360
            duration: 1600
            loops: Animation.Infinite
            onRunningChanged: if (!running) paint.rotation = 0
        }
    }

    HoverHandler { id: hover }
    OrvexToolTip {
        visible: hover.hovered
        text: ring.label
    }
    Accessible.name: label
}
