import QtQuick
import OrvexDeck

// A continuous slider between `min` and `max` in either look: the iOS slider (a thin
// track filled in the tint up to a round white thumb with a soft shadow) or the Material
// slider (a thicker track in the primary colour and its container, a primary thumb). Like
// the desktop slider it never sets `value` itself: each change of a drag or a tap is
// reported through `onChanged(value)` (null disables it), and while a finger drags the
// thumb follows the finger whatever `value` the owner passes.
Item {
    id: slider

    property bool isIOS: false
    property real value: 0
    property real min: 0
    property real max: 1
    property var onChanged: null
    property string semanticLabel

    readonly property bool interactive: typeof onChanged === "function"
    readonly property bool dragging: flags.dragging
    readonly property real shownValue: OrvexSliderMapping.clampValue(flags.hasDragValue ? flags.dragValue : value, min, max)

    readonly property real _thumbRadius: isIOS ? 13.5 : 10
    // The track spans what the pointer maps onto values (the mapping's inset on each side).
    readonly property real _trackStart: 14
    readonly property real _trackEnd: Math.max(_trackStart, width - 14)
    readonly property real _thumbX: _trackStart + (_trackEnd - _trackStart) * OrvexSliderMapping.fraction(shownValue, min, max)
    readonly property color _activeColor: isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.primary
    readonly property color _inactiveColor: isIOS ? MobileTheme.ios.systemFill : MobileTheme.material.scheme.secondaryContainer

    function _report(newValue) {
        if (slider.interactive)
            slider.onChanged(newValue)
    }
    function _follow(x) {
        flags.dragValue = OrvexSliderMapping.valueForPosition(x, slider.width, slider.min, slider.max)
        flags.hasDragValue = true
        _report(flags.dragValue)
    }
    function _end() {
        flags.hasDragValue = false
        flags.dragging = false
    }

    enabled: interactive
    implicitWidth: 200
    implicitHeight: isIOS ? 34 : 40

    Accessible.role: Accessible.Slider
    Accessible.name: semanticLabel
    Accessible.description: OrvexSliderMapping.valueText(shownValue)
    Accessible.onIncreaseAction: _report(OrvexSliderMapping.stepBy(shownValue, 1, min, max))
    Accessible.onDecreaseAction: _report(OrvexSliderMapping.stepBy(shownValue, -1, min, max))

    QtObject {
        id: flags
        property bool dragging: false
        property bool hasDragValue: false
        property real dragValue: 0
    }

    Rectangle {
        x: slider._trackStart
        width: slider._trackEnd - slider._trackStart
        height: slider.isIOS ? 4 : 6
        radius: height / 2
        anchors.verticalCenter: parent.verticalCenter
        color: slider._inactiveColor
    }
    Rectangle {
        x: slider._trackStart
        width: slider._thumbX - slider._trackStart
        height: slider.isIOS ? 4 : 6
        radius: height / 2
        anchors.verticalCenter: parent.verticalCenter
        color: slider._activeColor
        opacity: slider.interactive ? 1 : 0.38
    }
    Item {
        x: slider._thumbX - slider._thumbRadius
        width: 2 * slider._thumbRadius
        height: width
        anchors.verticalCenter: parent.verticalCenter

        OrvexBoxShadow {
            visible: slider.isIOS
            width: parent.width
            height: parent.height
            boxRadius: slider._thumbRadius
            blurRadius: 6
            offsetY: 2
            color: Qt.rgba(0, 0, 0, 0.22)
        }
        // The Material thumb's pressed halo.
        Rectangle {
            visible: !slider.isIOS && slider.dragging
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            color: slider._activeColor
            opacity: 0.12
        }
        Rectangle {
            objectName: "mobile-slider-thumb"
            anchors.fill: parent
            radius: width / 2
            color: slider.isIOS ? "white" : slider._activeColor
            border.width: slider.isIOS ? 0.5 : 0
            border.color: Qt.rgba(0, 0, 0, 0.04)
        }
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => {
            flags.dragging = true
            slider._follow(mouse.x)
        }
        onPositionChanged: mouse => {
            if (flags.dragging)
                slider._follow(mouse.x)
        }
        onReleased: slider._end()
        onCanceled: slider._end()
    }
}
