import QtQuick
import OrvexDeck

// Makes its content pressable, and is the one home of the UI kit's interaction model:
// every pressable control of the kit is an OrvexTapTarget (buttons, check boxes, rows,
// segments) and only configures what it draws.
//
// - The callback is a function-valued property: `onTap: () => owner.open()`; null (the
//   default) disables the target. A disabled target takes no pointer or key input,
//   cannot hold keyboard focus (it loses focus when it becomes disabled) and reports a
//   disabled button to accessibility tools. `enabled` follows the callback; do not set it.
// - A completed tap (press and release on the target) clears `pressed`, then calls the
//   callback. While focused, Enter or Space without Ctrl, Shift, Alt or Meta calls it
//   too, once per key repeat, without any pressed look.
// - A tap never moves keyboard focus: focus arrives only by Tab or from the screen.
// - `focusHighlighted` is keyboard focus while the platform is in its keyboard
//   focus-highlight mode (OrvexFocusHighlight); the ring is drawn only then.
// - `hovered` is set when the pointer enters an enabled target and cleared when it
//   leaves. With `pointerExitCancelsPress` leaving also clears `pressed` and the tap
//   is lost (buttons, check boxes and rows); a bare target keeps its press until the
//   press ends.
Item {
    id: target

    property var onTap: null
    property string semanticLabel: ""
    property bool selected: false
    property real borderRadius: 8
    property real pressedScale: 0.98
    // Controls that show focus in their own drawing turn the target's ring off.
    property bool drawsFocusRing: true
    property bool pointerExitCancelsPress: false

    readonly property bool interactive: typeof onTap === "function"
    readonly property bool pressed: flags.pressed
    readonly property bool hovered: flags.hovered
    // Where the last press landed, in the target's coordinates.
    readonly property point pressPoint: flags.pressPoint
    readonly property bool focusHighlighted: activeFocus && OrvexFocusHighlight.active
    // The content, drawn at pressedScale while pressed.
    default property alias content: contentBox.data
    readonly property alias contentItem: contentBox

    // Calls the callback as a tap or a key would.
    function activate() {
        if (target.interactive)
            target.onTap()
    }

    enabled: interactive
    activeFocusOnTab: interactive
    // The largest of the content's implicit sizes.
    implicitWidth: contentBox.implicitWidth
    implicitHeight: contentBox.implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: semanticLabel
    Accessible.selectable: selected
    Accessible.selected: selected
    Accessible.onPressAction: activate()

    onInteractiveChanged: {
        if (!interactive) {
            flags.pressed = false
            flags.hovered = false
        }
    }
    // A target taken out of the scene under the pointer (a page a tap closed) gets no
    // exit; its hover would otherwise come back with it, and a tooltip bound to it would
    // try to open while it has no window.
    onWindowChanged: {
        flags.pressed = false
        flags.hovered = false
    }

    Keys.onPressed: event => {
        const activation = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            || event.key === Qt.Key_Space
        const chord = Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier
        if (!activation || (event.modifiers & chord) !== 0 || !target.interactive)
            return
        event.accepted = true
        target.onTap()
    }

    QtObject {
        id: flags
        property bool pressed: false
        property bool hovered: false
        property point pressPoint
    }

    // Beneath the content, along the inside edge of its unscaled box.
    Rectangle {
        objectName: "orvex-focus-ring"
        anchors.fill: parent
        visible: target.drawsFocusRing && target.focusHighlighted
        color: "transparent"
        radius: target.borderRadius
        border.width: 1
        border.color: OrvexTheme.palette.focusRing
    }

    OrvexContentBox {
        id: contentBox
        anchors.fill: parent
        scale: flags.pressed && !OrvexPageMotion.animationsDisabled ? target.pressedScale : 1
        Behavior on scale {
            NumberAnimation {
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onEntered: flags.hovered = target.interactive
        onExited: {
            flags.hovered = false
            if (target.pointerExitCancelsPress)
                flags.pressed = false
        }
        onPressed: mouse => {
            flags.pressPoint = Qt.point(mouse.x, mouse.y)
            flags.pressed = true
        }
        onCanceled: flags.pressed = false
        onReleased: mouse => {
            const completed = flags.pressed && contains(Qt.point(mouse.x, mouse.y))
            flags.pressed = false
            if (completed)
                target.activate()
        }
    }
}
