import QtQuick
import OrvexDeck

// The cross-fading page route for navigators: the transitions of a StackView.
//
//     StackView {
//         id: navigator
//         OrvexFadePageRoute { stackView: navigator }
//     }
//
// (or bind `pushEnter: route.pushEnter` and so on by hand). A pushed page fades in
// over 250 ms along the page curve while the page beneath fades out; popping plays the
// same fade backwards, so the reverse transitions use the page curve mirrored in time.
// Replacing a page looks like pushing one.
//
// When the platform asks to disable animations, pages appear and disappear without
// any visible transition; the transitions still take their 250 ms, so the navigator's
// timing (and `busy`) does not change.
QtObject {
    id: route

    // The StackView whose transitions are set from this route.
    property Item stackView: null

    readonly property int duration: 250
    // The page curve played backwards: control points mirrored through (0.5, 0.5).
    readonly property var reverseCurve: [0.64, 0.0, 0.78, 0.0, 1.0, 1.0]
    readonly property bool _still: OrvexPlatformSettings.disableAnimations

    readonly property Transition pushEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: route._still ? 1 : 0
            to: 1
            duration: route.duration
            easing.type: Easing.Bezier
            easing.bezierCurve: OrvexPageMotion.pageCurve
        }
    }
    readonly property Transition pushExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: route._still ? 1 : 0
            duration: route.duration
            easing.type: Easing.Bezier
            easing.bezierCurve: OrvexPageMotion.pageCurve
        }
    }
    readonly property Transition popEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: route._still ? 1 : 0
            to: 1
            duration: route.duration
            easing.type: Easing.Bezier
            easing.bezierCurve: route.reverseCurve
        }
    }
    readonly property Transition popExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: route._still ? 1 : 0
            duration: route.duration
            easing.type: Easing.Bezier
            easing.bezierCurve: route.reverseCurve
        }
    }

    function apply(view) {
        if (!view)
            return
        view.pushEnter = pushEnter
        view.pushExit = pushExit
        view.popEnter = popEnter
        view.popExit = popExit
        view.replaceEnter = pushEnter
        view.replaceExit = pushExit
    }

    onStackViewChanged: apply(stackView)
    Component.onCompleted: apply(stackView)
}
