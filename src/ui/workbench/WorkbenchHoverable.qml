import QtQuick
import OrvexDeck

// The pointer- and keyboard-aware wrapper of the workbench pages (header actions, pill
// buttons, list rows, the screens' own clickable cards). Its content draws itself from
// `hovered`, which is true only while the wrapper is interactive and under the pointer.
//
// Interactive: `enabled` and at least one of onTap and onSecondaryTapDown. Only then
// does it show the pointing hand, hover and press feedback, take keyboard focus and
// report an enabled button. Enter or Space calls onTap (when set, once per key
// repeat); a secondary-button press calls onSecondaryTapDown with the pointer's
// position in the window. The press scale is never applied under reduced motion.
Item {
    id: hoverable

    property var onTap: null
    property var onSecondaryTapDown: null
    property string semanticLabel: ""
    property real borderRadius: 8
    property real pressedScale: 0.98
    default property alias content: target.content

    readonly property bool interactive: enabled
        && (typeof onTap === "function" || typeof onSecondaryTapDown === "function")
    readonly property bool hovered: interactive && target.hovered
    readonly property bool pressed: interactive && target.pressed
    readonly property bool focusHighlighted: target.focusHighlighted
    readonly property alias tapTarget: target

    implicitWidth: target.implicitWidth
    implicitHeight: target.implicitHeight

    // Right clicks pass the tap target (it takes the primary button only).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: hoverable.interactive && typeof hoverable.onSecondaryTapDown === "function"
        onPressed: mouse => {
            const scenePoint = mapToItem(null, mouse.x, mouse.y)
            hoverable.onSecondaryTapDown(Qt.point(scenePoint.x, scenePoint.y))
        }
    }

    OrvexTapTarget {
        id: target
        anchors.fill: parent
        onTap: hoverable.interactive
               ? () => { if (typeof hoverable.onTap === "function") hoverable.onTap() }
               : null
        semanticLabel: hoverable.semanticLabel
        borderRadius: hoverable.borderRadius
        pressedScale: OrvexAccessibility.reduceNonEssentialMotion ? 1 : hoverable.pressedScale
        pointerExitCancelsPress: true
    }
}
