import QtQuick
import OrvexDeck

// Pull to refresh over a page's Flickable, in each look's own manner. The caller starts
// its work on `refresh` and reports it through `busy`; the indicator stays until `busy`
// has gone false again (at once when the work did not start).
//
// iOS look: the refresh control at the top of the scroll content. The page bounces and
// reveals the control as it is pulled, its ticks appearing with the pull; pulled
// `triggerDistance` past the top it starts the refresh at once, still under the finger,
// and keeps `indicatorExtent` of room above the content for the spinning control until
// the refresh has ended, then closes the room while the control shrinks away.
//
// Android look: the refresh indicator over the whole page. Only a drag that starts at the
// top edge pulls it; the content stays where it is and a disc comes down with the drag,
// its arc growing. Let go once it has reached `displacement` from the top, it settles
// there and spins until the refresh has ended, then shrinks away; let go earlier, it goes
// back up.
Item {
    id: control

    property bool isIOS: false
    property Flickable flickable: null
    property bool busy: false

    signal refresh()

    readonly property real triggerDistance: 100
    readonly property real indicatorExtent: 60
    readonly property real displacement: 40
    readonly property real strokeWidth: 2.5

    // "idle", "pulling", "refreshing" or "ending".
    readonly property string phase: _phase
    readonly property bool refreshing: _phase === "refreshing"

    property string _phase: "idle"
    // iOS look: how far the content has been pulled below the top, and the room kept for
    // the control while it refreshes.
    readonly property real pulledExtent: flickable ? Math.max(0, flickable.originY - flickable.contentY) : 0
    property real _held: 0
    // Android look: the drag past the top edge, and the disc's way down (0 hidden, 1 at
    // `displacement`, at most 1.5) and its size.
    readonly property real draggedExtent: flickable ? Math.max(0, -flickable.verticalOvershoot) : 0
    property real _travel: 0
    property real _size: 1
    property bool _fromEdge: false

    visible: _phase !== "idle"

    // The pull that arms the Android indicator: a sixth of the page's height, as the
    // platform's indicator counts it (the disc reaches `displacement` there).
    readonly property real _armDistance: flickable ? Math.max(1, flickable.height / 6) : 1

    Binding {
        target: control.flickable
        when: control.flickable !== null
        property: "boundsBehavior"
        value: control.isIOS ? Flickable.DragAndOvershootBounds : Flickable.DragOverBounds
    }
    Binding {
        target: control.flickable
        when: control.flickable !== null
        property: "boundsMovement"
        value: control.isIOS ? Flickable.FollowBoundsBehavior : Flickable.StopAtBounds
    }
    Binding {
        target: control.flickable
        when: control.flickable !== null && control.isIOS
        property: "topMargin"
        value: control._held
    }

    function _start() {
        _phase = "refreshing"
        if (isIOS)
            _held = indicatorExtent
        control.refresh()
        if (!control.busy)
            _end()
    }
    function _end() {
        _phase = "ending"
        if (isIOS) {
            closing.from = _held
            closing.start()
        } else {
            shrinking.start()
        }
    }
    function _rest() {
        _phase = "idle"
        _travel = 0
        _size = 1
        _held = 0
        // The room given back while the content still moved (a second pull during the
        // load) leaves it below the top: the list only settles itself when it is still.
        if (isIOS && flickable && !flickable.dragging)
            flickable.returnToBounds()
    }

    onBusyChanged: if (!busy && _phase === "refreshing") _end()

    onPulledExtentChanged: {
        if (!isIOS || !flickable)
            return
        if (_phase === "idle" && flickable.dragging && pulledExtent > 0)
            _phase = "pulling"
        if (_phase !== "pulling")
            return
        if (flickable.dragging && pulledExtent >= triggerDistance)
            _start()
        else if (pulledExtent <= 0 && !flickable.dragging)
            _rest()
    }
    onDraggedExtentChanged: {
        if (isIOS || !_fromEdge || !flickable || !flickable.dragging)
            return
        if (_phase === "idle" && draggedExtent > 0)
            _phase = "pulling"
        if (_phase === "pulling")
            _travel = Math.min(1.5, draggedExtent / _armDistance)
    }

    Connections {
        target: control.flickable
        function onMovementEnded() {
            if (control.isIOS && control._phase === "idle")
                control.flickable.returnToBounds()
        }
        function onDraggingChanged() {
            const flickable = control.flickable
            if (control.isIOS) {
                if (!flickable.dragging && control._phase === "pulling" && control.pulledExtent <= 0)
                    control._rest()
                return
            }
            if (flickable.dragging) {
                control._fromEdge = flickable.contentY <= flickable.originY + 0.5
                return
            }
            control._fromEdge = false
            if (control._phase !== "pulling")
                return
            if (control._travel >= 1) {
                settling.from = control._travel
                settling.start()
                control._start()
            } else {
                retreating.from = control._travel
                retreating.start()
            }
        }
    }

    NumberAnimation {
        id: closing
        target: control
        property: "_held"
        to: 0
        duration: OrvexPageMotion.duration(300)
        easing.type: Easing.OutCubic
        onFinished: control._rest()
    }
    NumberAnimation {
        id: settling
        target: control
        property: "_travel"
        to: 1
        duration: OrvexPageMotion.duration(150)
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: retreating
        target: control
        property: "_travel"
        to: 0
        duration: OrvexPageMotion.duration(150)
        easing.type: Easing.OutCubic
        onFinished: if (control._phase === "pulling") control._rest()
    }
    NumberAnimation {
        id: shrinking
        target: control
        property: "_size"
        from: 1
        to: 0
        duration: OrvexPageMotion.duration(200)
        onFinished: control._rest()
    }

    // iOS look: the control in the room revealed above the content, 16 below its top.
    Item {
        objectName: "mobile-refresh-control"
        visible: control.isIOS
        width: parent.width
        height: control.pulledExtent
        clip: true

        MobileActivityIndicator {
            readonly property real share: Math.min(1, control.pulledExtent / control.triggerDistance)

            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            isIOS: true
            implicitWidth: 28
            progress: control._phase === "pulling" ? share : 1
            // The ticks fade in over the first third of the pull.
            opacity: control._phase === "pulling" ? Math.min(1, share / 0.35) : 1
            scale: control._phase === "ending" ? Math.min(1, control.pulledExtent / control.indicatorExtent) : 1
        }
    }

    // Android look: the disc over the page.
    Item {
        objectName: "mobile-refresh-indicator"
        visible: !control.isIOS
        x: (parent.width - width) / 2
        y: 81 * control._travel - 41
        width: 41
        height: 41
        scale: control._size

        // Elevation: a soft shade under the disc.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1.5
            anchors.bottomMargin: -1.5
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: MobileTheme.material.scheme.surface
        }
        // While pulled, three quarters of the arc grow with the pull; its colour is full once
        // the pull is far enough to refresh.
        OrvexArcItem {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: !control.refreshing && control._phase !== "ending"
            color: MobileTheme.material.scheme.primary
            strokeWidth: control.strokeWidth
            sweep: Math.max(0.02, Math.min(1, control._travel / 1.5) * 0.75)
            opacity: Math.min(1, control._travel)
        }
        OrvexSpinner {
            anchors.centerIn: parent
            visible: control.refreshing || control._phase === "ending"
            size: 20
            strokeWidth: control.strokeWidth
            color: MobileTheme.material.scheme.primary
        }
    }
}
