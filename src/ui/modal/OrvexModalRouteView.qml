import QtQuick
import OrvexDeck

// One dialog or menu over the window, made by OrvexModalHost: a barrier (the kit's
// scrim, or a plain colour) beneath the page the route shows. It opens with a fade
// (and, for dialogs, a growth from 0.97) over `transitionMs` on an ease-out cubic
// curve and closes with the same motion backwards. Escape and a tap on the barrier
// dismiss it when the route allows. Tab stays among the page's own controls.
FocusScope {
    id: view

    required property OrvexModalRoute route
    required property Component pageComponent
    property var pageProperties: ({})
    property bool useScrim: true
    property color barrierColor: "transparent"
    property bool scalesIn: true
    property int transitionMs: 180

    // Linear time of the transition, 0..1, and the eased value everything follows.
    property real t: 0
    readonly property real eased: 1 - Math.pow(1 - t, 3)
    readonly property bool closing: route ? route.closing : true
    property Item page: null

    objectName: "orvex-modal-route"
    anchors.fill: parent
    focus: true

    // Called by the host once the view is in the window.
    function start() {
        if (pageComponent && pageComponent.status === Component.Ready)
            page = pageComponent.createObject(pageHolder, pageProperties)
        if (!page) {
            route.finish()
            return
        }
        forceActiveFocus()
        route.setStatus(OrvexRouteStatus.Forward)
        if (transitionMs <= 0) {
            t = 1
            route.setStatus(OrvexRouteStatus.Completed)
        } else {
            motion.from = t
            motion.to = 1
            motion.duration = transitionMs * (1 - t)
            motion.start()
        }
    }

    function _playExit() {
        motion.stop()
        route.setStatus(OrvexRouteStatus.Reverse)
        if (transitionMs <= 0 || t <= 0) {
            t = 0
            route.finish()
            return
        }
        motion.from = t
        motion.to = 0
        motion.duration = transitionMs * t
        motion.start()
    }

    // The next (or previous) control of the page in the window's focus chain; the host
    // sends Tab and Shift+Tab here while the route is on top.
    function moveFocus(forward) {
        let item = view.Window.activeFocusItem
        for (let i = 0; i < 500; ++i) {
            item = item ? item.nextItemInFocusChain(forward) : pageHolder.nextItemInFocusChain(forward)
            if (!item)
                return
            if (item !== pageHolder && _inPage(item)) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }
    function _inPage(item) {
        for (let p = item; p; p = p.parent)
            if (p === pageHolder)
                return true
        return false
    }

    Connections {
        target: view.route
        function onCloseRequested() { view._playExit() }
    }

    NumberAnimation {
        id: motion
        target: view
        property: "t"
        onFinished: {
            if (view.t >= 1)
                view.route.setStatus(OrvexRouteStatus.Completed)
            else if (view.closing && view.t <= 0)
                view.route.finish()
        }
    }

    Keys.onEscapePressed: event => {
        event.accepted = true
        view.route.dismiss()
    }

    OrvexModalScrim {
        anchors.fill: parent
        visible: view.useScrim
        progress: view.eased
        status: view.route ? view.route.status : OrvexRouteStatus.Dismissed
        onDismiss: view.route && view.route.dismissible ? () => view.route.dismiss() : null
    }

    // A plain barrier: a colour (transparent for menus) that takes every tap outside the page.
    Rectangle {
        objectName: "orvex-modal-barrier"
        anchors.fill: parent
        visible: !view.useScrim
        color: view.barrierColor
        opacity: view.eased

        MouseArea {
            anchors.fill: parent
            enabled: !view.closing
            acceptedButtons: Qt.AllButtons
            onClicked: view.route.dismiss()
        }
    }

    Item {
        id: pageHolder
        objectName: "orvex-modal-page"
        anchors.fill: parent
        enabled: !view.closing
        opacity: view.eased
        scale: view.scalesIn ? 0.97 + 0.03 * view.eased : 1
    }
}
