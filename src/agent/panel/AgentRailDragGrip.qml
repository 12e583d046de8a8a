import QtQuick
import OrvexDeck

// A vertical drag handle of the rail: a divider between two cards (up-down resize
// cursor) or a card's reorder handle (open hand, closed while dragged). Each move
// reports the pointer's vertical movement since the last one, measured in `space` so
// that a handle moving with its card still reports the hand's own movement.
MouseArea {
    id: handle

    property bool reorder: false
    property bool active: false
    property Item space: parent
    property var onStart: null
    property var onUpdate: null
    property var onEnd: null
    property real _lastY: 0

    implicitWidth: 28 + (reorder ? 32 : 0)
    implicitHeight: 4 + (reorder ? 16 : 0)
    hoverEnabled: true
    preventStealing: true
    cursorShape: reorder ? (active ? Qt.ClosedHandCursor : Qt.OpenHandCursor) : Qt.SizeVerCursor

    function _end() {
        if (typeof onEnd === "function")
            onEnd()
    }

    onPressed: mouse => {
        _lastY = mapToItem(space, mouse.x, mouse.y).y
        if (typeof onStart === "function")
            onStart()
    }
    onPositionChanged: mouse => {
        if (!pressed)
            return
        const y = mapToItem(space, mouse.x, mouse.y).y
        const delta = y - _lastY
        _lastY = y
        if (delta !== 0 && typeof onUpdate === "function")
            onUpdate(delta)
    }
    onReleased: _end()
    onCanceled: _end()

    AgentRailGrip {
        anchors.centerIn: parent
        width: 28
        height: 4
        hovered: handle.containsMouse
        active: handle.active
    }
}
