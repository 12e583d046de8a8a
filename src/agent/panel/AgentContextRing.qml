import QtQuick
import OrvexDeck

// How full the model's context window is; it turns while the session compresses.
Item {
    id: ring

    property AgentComposerController controller: null

    // The usage shown: the controller's unless given directly.
    property real ratio: controller ? controller.contextRatio : 0
    property int status: controller ? controller.contextStatus : 0
    property string label: controller ? controller.contextLabel : ""
    // False until the ring is first shown, so the drawn progress rises from 0 then.
    property bool _shown: false

    objectName: "agent-context-ring"
    readonly property bool compressing: status === 3
    readonly property bool turning: compressing && !OrvexAccessibility.reduceNonEssentialMotion
    width: 18
    height: 18

    AgentContextRingPaint {
        id: paint
        anchors.fill: parent
        anchors.margins: 1.5
        objectName: "agent-context-ring-paint"
        progress: ring._shown ? ring.ratio : 0
        progressColor: ring.status === 0 ? OrvexTheme.palette.accent
                     : ring.status === 1 ? OrvexTheme.palette.warning : OrvexTheme.palette.danger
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
        // On the GUI thread, so the item's rotation is the angle drawn.
        NumberAnimation on rotation {
            running: ring.turning
            from: 0
            to: 360
            duration: 1600
            loops: Animation.Infinite
            onRunningChanged: if (!running) paint.rotation = 0
        }
    }

    onVisibleChanged: if (visible) _shown = true
    Component.onCompleted: if (visible) _shown = true

    HoverHandler { id: hover }
    OrvexToolTip {
        shown: hover.hovered
        text: ring.label
    }
    Accessible.name: label
}
