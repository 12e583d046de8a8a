import QtQuick
import OrvexDeck

// The Android look's standard page route for a MobileNavigator: a pushed page rises a
// quarter of the height while it fades in; popping plays it backwards. Without
// animations pages appear and go at once.
QtObject {
    id: route

    property Item view: null
    readonly property real _rise: view ? view.height / 4 : 0
    readonly property int duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(300)

    readonly property Transition pushEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "y"; from: route._rise; to: 0; duration: route.duration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: route.duration; easing.type: Easing.OutCubic }
        }
    }
    readonly property Transition pushExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: route.duration }
    }
    readonly property Transition popEnter: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: route.duration }
    }
    readonly property Transition popExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "y"; from: 0; to: route._rise; duration: route.duration; easing.type: Easing.InCubic }
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: route.duration; easing.type: Easing.InCubic }
        }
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
