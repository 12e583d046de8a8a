import QtQuick
import OrvexDeck

// Cross-fades from the current page to a new one whenever `pageKey` changes.
//
// Two slots hold the pages; an OrvexFadeIndexedStack shows the active one. A new key
// loads `page` into the inactive slot and makes it active, so the old page fades out
// while the new one fades in; once the fade has settled the outgoing slot is emptied
// and its page released. A key change in the middle of a fade swaps the slots again
// and the stack continues from the opacities reached.
//
// The same key keeps the live page instance: its own bindings carry the new state. A
// QML Component cannot be applied to an existing instance, so a different `page` under
// an unchanged key is ignored until the key changes; give a different page a
// different key.
//
// Keys are compared with `===` (strings and numbers by value, objects by identity).
// Changes of `pageKey` and `page` are taken together at the end of the current event
// turn: owners usually bind both to the same state, and their bindings may update in
// either order, which must not pair a new key with the previous page.
Item {
    id: switcher

    property var pageKey
    property Component page
    property int duration: 250
    property bool maintainState: true
    // Given to the inner stack as its objectName.
    property string stackKey: ""
    property int fit: OrvexFadeIndexedStack.PassThrough

    readonly property alias stack: fadeStack
    readonly property alias activeSlot: slots.active

    // The live page of the active slot (null while none is loaded).
    function currentPageItem() { return fadeStack.pageAt(slots.active) }

    QtObject {
        id: slots

        property var key0
        property Component page0: null
        property var key1
        property Component page1: null
        property int active: 0

        function keyOf(slot) { return slot === 0 ? key0 : key1 }
        function assign(slot, key, page) {
            if (slot === 0) {
                key0 = key
                page0 = page
            } else {
                key1 = key
                page1 = page
            }
        }
    }

    // A key no caller can pass: each placeholder gets its own object.
    function _freshKey() { return ({ placeholder: true }) }

    // A key change still pending when the view holding the switcher goes is dropped
    // (see OrvexFadeIndexedStack._released).
    property bool _released: false
    Component.onDestruction: _released = true

    function _sync() {
        if (_released)
            return
        const active = slots.active
        if (switcher.pageKey === slots.keyOf(active))
            return
        const incoming = 1 - active
        // The page fading out under this very key is brought back with its state.
        if (slots.keyOf(incoming) !== switcher.pageKey)
            slots.assign(incoming, switcher.pageKey, switcher.page)
        slots.active = incoming
    }

    function _discardOutgoingPage() {
        slots.assign(1 - slots.active, _freshKey(), null)
        fadeStack.applyPages()
    }

    onPageKeyChanged: Qt.callLater(switcher._sync)
    onPageChanged: Qt.callLater(switcher._sync)

    Component.onCompleted: {
        slots.assign(0, switcher.pageKey, switcher.page)
        slots.assign(1, _freshKey(), null)
        slots.active = 0
        // The first page is there for the first frame.
        fadeStack.applyPages()
    }

    OrvexFadeIndexedStack {
        id: fadeStack
        objectName: switcher.stackKey
        anchors.fill: parent
        index: slots.active
        pages: [slots.page0, slots.page1]
        pageKeys: [slots.key0, slots.key1]
        duration: switcher.duration
        fit: switcher.fit
        maintainState: switcher.maintainState
        onSettled: switcher._discardOutgoingPage()
    }

    implicitWidth: fadeStack.implicitWidth
    implicitHeight: fadeStack.implicitHeight
}
