import QtQuick
import OrvexDeck

// A value between `min` and `max`. It never changes `value` itself: it reports every
// change of a drag, a tap or a key through `onChanged(value)` (null disables the
// slider) and, when a pointer interaction ends, the final value through
// `onChangeEnd(value)`. While a drag lasts the thumb follows the pointer whatever
// value the owner passes. Keys: arrows step by a twentieth of the range, Home and End
// go to the ends; keys never call onChangeEnd.
Item {
    id: slider

    property real value: 0
    property real min: 0
    property real max: 1
    property var onChanged: null
    property var onChangeEnd: null
    property string semanticLabel
    // null: the palette's accent.
    property var activeColor: null

    readonly property bool interactive: typeof onChanged === "function"
    readonly property bool hovered: flags.hovered
    readonly property bool dragging: flags.dragging
    readonly property bool focusHighlighted: activeFocus && OrvexFocusHighlight.active
    readonly property real shownValue: OrvexSliderMapping.clampValue(flags.hasDragValue ? flags.dragValue : value, min, max)
    readonly property string valueText: OrvexSliderMapping.valueText(shownValue)

    readonly property bool _active: flags.dragging || flags.hovered
    readonly property real _radius: _active ? 7.5 : 6.5
    readonly property color _activeColor: activeColor !== null && activeColor !== undefined ? activeColor : OrvexTheme.palette.accent
    readonly property real _trackEnd: Math.max(_radius, width - _radius)
    readonly property real _thumbX: _radius + (_trackEnd - _radius) * OrvexSliderMapping.fraction(shownValue, min, max)

    function _report(newValue) {
        if (slider.interactive)
            slider.onChanged(newValue)
    }
    function _updateFromPosition(x) {
        flags.dragValue = OrvexSliderMapping.valueForPosition(x, slider.width, slider.min, slider.max)
        flags.hasDragValue = true
        _report(flags.dragValue)
    }
    function _finishDrag() {
        const had = flags.hasDragValue
        const last = flags.dragValue
        flags.hasDragValue = false
        flags.dragging = false
        if (had && typeof slider.onChangeEnd === "function")
            slider.onChangeEnd(last)
    }
    function _stepBy(direction) { _report(OrvexSliderMapping.stepBy(shownValue, direction, min, max)) }

    enabled: interactive
    activeFocusOnTab: interactive
    implicitHeight: 28
    implicitWidth: 200

    Accessible.role: Accessible.Slider
    Accessible.name: semanticLabel
    Accessible.description: valueText
    Accessible.onIncreaseAction: _stepBy(1)
    Accessible.onDecreaseAction: _stepBy(-1)

    onInteractiveChanged: {
        if (!interactive) {
            flags.hovered = false
            flags.dragging = false
            flags.hasDragValue = false
        }
    }

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Left:
        case Qt.Key_Down:
            _stepBy(-1)
            break
        case Qt.Key_Right:
        case Qt.Key_Up:
            _stepBy(1)
            break
        case Qt.Key_Home:
            _report(min)
            break
        case Qt.Key_End:
            _report(max)
            break
        default:
            return
        }
        event.accepted = true
    }

    QtObject {
        id: flags
        property bool hovered: false
        property bool dragging: false
        property bool hasDragValue: false
        property real dragValue: 0
    }

    Rectangle {
        objectName: "orvex-slider-track"
        x: slider._radius
        width: slider._trackEnd - slider._radius
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: OrvexTheme.palette.separator
    }
    Rectangle {
        objectName: "orvex-slider-fill"
        x: slider._radius
        width: slider._thumbX - slider._radius
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: slider._activeColor
        opacity: slider.interactive ? 1 : 0.4
    }
    Rectangle {
        objectName: "orvex-slider-focus-ring"
        visible: slider.focusHighlighted
        readonly property real side: 2 * (slider._radius + 3) + 1.5
        width: side
        height: side
        radius: side / 2
        x: slider._thumbX - side / 2
        anchors.verticalCenter: parent.verticalCenter
        color: "transparent"
        border.width: 1.5
        border.color: OrvexTheme.palette.focusRing
        opacity: 0.72
    }
    Rectangle {
        id: thumb
        objectName: "orvex-slider-thumb"
        readonly property real stroke: slider._active ? 1.5 : 1
        // The outline is centred on radius r, as a stroke would be.
        readonly property real side: 2 * slider._radius + stroke
        width: side
        height: side
        radius: side / 2
        x: slider._thumbX - side / 2
        anchors.verticalCenter: parent.verticalCenter
        color: slider.interactive ? OrvexTheme.palette.surface : OrvexTheme.palette.separator
        border.width: stroke
        border.color: slider.interactive ? slider._activeColor : OrvexTheme.palette.border
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onEntered: flags.hovered = slider.interactive
        onExited: flags.hovered = false
        onPressed: mouse => {
            flags.dragging = true
            slider._updateFromPosition(mouse.x)
        }
        onPositionChanged: mouse => {
            if (flags.dragging)
                slider._updateFromPosition(mouse.x)
        }
        onReleased: slider._finishDrag()
        onCanceled: slider._finishDrag()
    }
}
