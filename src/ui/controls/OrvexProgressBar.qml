import QtQuick
import OrvexDeck

// A thin bar: the fraction `value` (clamped to 0..1) done, or, while `value` is null,
// undefined or not a number, a segment sliding across once per 1100 ms. The sliding
// stops under reduced motion; the bar then shows its track only. The thickness is the
// item's height.
Item {
    id: bar

    property var value: null
    // null: the palette's accent and separator.
    property var color: null
    property var trackColor: null
    property string semanticLabel: "进度"
    // Where the sliding segment is, 0..1.
    property real phase: 0

    readonly property real fraction: OrvexProgressValue.fractionOf(value)
    readonly property bool indeterminate: fraction < 0
    readonly property string valueText: OrvexProgressValue.valueText(value)
    readonly property bool sliding: phaseAnimation.running

    readonly property real _segmentLength: Math.max(0.28 * width, 4 * height)
    readonly property real _segmentLeft: (width + _segmentLength) * phase - _segmentLength
    readonly property real _fillLeft: indeterminate ? Math.max(0, _segmentLeft) : 0
    readonly property real _fillRight: indeterminate ? Math.min(width, _segmentLeft + _segmentLength) : width * fraction

    implicitWidth: 200
    implicitHeight: 4

    Accessible.role: Accessible.ProgressBar
    Accessible.name: semanticLabel
    Accessible.description: valueText

    function _syncAnimation() {
        if (indeterminate && !OrvexAccessibility.reduceNonEssentialMotion) {
            if (!phaseAnimation.running)
                phaseAnimation.start()
        } else {
            phaseAnimation.stop()
            phase = 0
        }
    }
    onIndeterminateChanged: _syncAnimation()
    Connections {
        target: OrvexAccessibility
        function onChanged() { bar._syncAnimation() }
    }
    Component.onCompleted: _syncAnimation()

    NumberAnimation {
        id: phaseAnimation
        target: bar
        property: "phase"
        from: 0
        to: 1
        duration: 1100
        loops: Animation.Infinite
    }

    Rectangle {
        objectName: "orvex-progress-track"
        anchors.fill: parent
        radius: height / 2
        color: bar.trackColor !== null && bar.trackColor !== undefined ? bar.trackColor : OrvexTheme.palette.separator
    }
    // The fill is the track's rounded shape cut to the filled stretch.
    Item {
        id: fillClip
        objectName: "orvex-progress-fill"
        x: bar._fillLeft
        width: Math.max(0, bar._fillRight - bar._fillLeft)
        height: parent.height
        clip: true

        Rectangle {
            x: -fillClip.x
            width: bar.width
            height: bar.height
            radius: height / 2
            color: bar.color !== null && bar.color !== undefined ? bar.color : OrvexTheme.palette.accent
        }
    }
}
