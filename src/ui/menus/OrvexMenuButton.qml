import QtQuick
import OrvexDeck

// An icon button that opens a menu below itself and passes the chosen value to
// `onSelected(value)`. `onOpenChanged(open)` (optional) hears true just before the
// menu opens and false once it has closed, also when the button has gone meanwhile;
// a choice made after the button has gone is dropped. No entries: disabled.
OrvexIconButton {
    id: button

    property var entries: []
    property var onSelected: null
    property real menuWidth: 220
    property var onOpenChanged: null
    readonly property bool open: state_.open

    function openMenu() {
        if (width <= 0 || height <= 0 || !entries || entries.length === 0)
            return
        const openChanged = typeof onOpenChanged === "function" ? onOpenChanged : null
        const anchor = mapToItem(null, 0, 0, width, height)
        state_.open = true
        if (openChanged)
            openChanged(true)
        const route = OrvexModalHost.showOrvexMenu(anchor, entries, menuWidth, button)
        route.whenFinished(value => {
            if (openChanged)
                openChanged(false)
            if (!route.ownerAlive)
                return
            state_.open = false
            if (value !== undefined && value !== null && typeof button.onSelected === "function")
                button.onSelected(value)
        })
    }

    QtObject {
        id: state_
        property bool open: false
    }

    iconSize: 17
    destructive: false
    selected: state_.open
    onPressed: entries && entries.length > 0 ? () => button.openMenu() : null
}
