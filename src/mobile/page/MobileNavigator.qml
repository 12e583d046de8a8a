import QtQuick
import QtQuick.Controls
import OrvexDeck

// A navigation stack of the phone layout: the root's one navigator in the Android look,
// and one per tab in the iOS look. pushPage() answers a promise that resolves when the
// page has been popped, with the value it was popped with. Each page keeps the route it
// was pushed with, which also plays when it is popped; the default route is the iOS
// look's slide or, in the Android look, the kit's cross-fade.
StackView {
    id: navigator

    // Marks the item for MobileNavigation.nearest().
    readonly property bool mobileNavigator: true
    property bool isIOS: false

    // [{page, route, resolve}], bottom first, for the pages pushed through pushPage().
    property var _entries: []

    readonly property QtObject defaultRoute: isIOS ? iosRoute : fadeRoute

    MobileIosPageRoute { id: iosRoute }
    OrvexFadePageRoute { id: fadeRoute }

    // Pushes `component` with `properties`; `route` (optional) is one of the page routes.
    function pushPage(component, properties, route) {
        const chosen = route ? route : defaultRoute
        chosen.apply(navigator)
        const page = push(component, properties || {})
        return new Promise(resolve => {
            const entries = _entries.slice()
            entries.push({ page: page, route: chosen, resolve: resolve })
            _entries = entries
        })
    }

    function _settle(entry, result) {
        if (entry)
            entry.resolve(result)
    }

    // Pops the top page, which resolves its promise with `result`.
    function popPage(result) {
        if (depth <= 1)
            return false
        const entries = _entries.slice()
        const entry = entries.length > 0 && entries[entries.length - 1].page === currentItem ? entries.pop() : null
        _entries = entries
        const route = entry ? entry.route : defaultRoute
        route.apply(navigator)
        pop()
        _settle(entry, result)
        return true
    }

    // Returns to the first page; every popped page resolves with nothing.
    function popToFirst() {
        if (depth <= 1)
            return
        const entries = _entries
        _entries = []
        const top = entries.length > 0 ? entries[entries.length - 1] : null
        const route = top ? top.route : defaultRoute
        route.apply(navigator)
        pop(null)
        for (let i = entries.length - 1; i >= 0; --i)
            _settle(entries[i], undefined)
    }

    Component.onCompleted: defaultRoute.apply(navigator)
}
