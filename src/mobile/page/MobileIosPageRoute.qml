import QtQuick
import OrvexDeck

// The iOS look's page route for a MobileNavigator: a pushed page slides in from the
// right edge while the page beneath drifts a third of the way to the left; popping plays
// it backwards. Without animations pages appear and go at once.
QtObject {
    id: route

    // The navigator the transitions are applied to (its width is the distance).
    property Item view: null
    readonly property real _width: view ? view.width : 0
    readonly property int duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(350)
    // The iOS navigation curve.
    readonly property var curve: [0.2, 0.9, 0.3, 1.0, 1.0, 1.0]

    readonly property Transition pushEnter: Transition {
        NumberAnimation { property: "x"; from: route._width; to: 0; duration: route.duration
                          easing.type: Easing.Bezier; easing.bezierCurve: route.curve }
    }
    readonly property Transition pushExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: -route._width / 3; duration: route.duration
                          easing.type: Easing.Bezier; easing.bezierCurve: route.curve }
    }
    readonly property Transition popEnter: Transition {
        NumberAnimation { property: "x"; from: -route._width / 3; to: 0; duration: route.duration
                          easing.type: Easing.Bezier; easing.bezierCurve: route.curve }
    }
    readonly property Transition popExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: route._width; duration: route.duration
                          easing.type: Easing.Bezier; easing.bezierCurve: route.curve }
    }

    function apply(target) {
        if (!target)
            return
        view = target
        target.pushEnter = pushEnter
        target.pushExit = pushExit
        target.popEnter = popEnter
        target.popExit = popExit
        target.replaceEnter = pushEnter
        target.replaceExit = pushExit
    }
}
