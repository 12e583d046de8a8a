import QtQuick
import OrvexDeck

// Shows one of its pages and cross-fades to another when `index` changes. Each page
// lives in its own layer; OrvexFadeStackController decides which layers are drawn,
// their opacity and their order, and this file applies that to the layers:
//
// - A layer that is not drawn is `visible: false`: not painted, not hit by the
//   pointer, and not exposed as visible to assistive technology.
// - Only the current layer is enabled, so a page that is still fading out never gets
//   pointer or key input (and gives up active focus); controls inside it may draw
//   their disabled look while it fades. Non-current layers are marked
//   `Accessible.ignored`. Qt Quick still lists the items inside an ignored item, so
//   a page that is fading out stays in the accessibility tree (as visible) until its
//   fade ends; from then on it is hidden.
// - Animations stop in hidden layers by way of effective visibility: hiding the layer
//   makes every item in it report `visible: false`, and continuous motion in this
//   application runs only while its item is visible (`running: visible`). A page
//   fading out is still visible, so its motion runs until the fade ends.
// - With `maintainState` off a hidden page is destroyed (its Loader is emptied) and
//   built afresh when shown again; with it on, the instance and its state are kept.
// - `pageKeys` (optional, one per page) gives each page an identity: when the key or
//   the Component at an index changes, the old instance is dropped and a new one is
//   built in its place.
//
// Fit: Qt Quick hands items no size constraints, so `PassThrough` and `Expand` both
// make every page fill the stack, while `Loose` leaves each page at its own implicit
// size in the top-left corner. In every mode the stack's implicit size is the current
// page's implicit size, so a stack that nobody sizes takes the size of its page.
Item {
    id: stack

    enum Fit { Loose, Expand, PassThrough }

    property int index: 0
    property list<Component> pages
    property var pageKeys: []
    property int duration: 250
    property int fit: OrvexFadeIndexedStack.PassThrough
    property bool maintainState: true

    // A change of index has finished (faded in, or switched at once).
    signal settled()

    readonly property OrvexFadeStackController controller: fade
    readonly property int currentIndex: fade.currentIndex
    readonly property var visibleLayers: fade.visibleLayers

    // The layer item at a page index, and the page instance it holds (or null).
    function layerAt(i) { return layers.itemAt(i) }
    function pageAt(i) {
        const layer = layers.itemAt(i)
        return layer ? layer.page : null
    }

    // Re-read when the layers are (re)created as well as when the current index moves.
    readonly property Item _currentLayer: {
        layers.count
        return layers.itemAt(fade.currentIndex)
    }
    implicitWidth: _currentLayer ? _currentLayer.pageImplicitWidth : 0
    implicitHeight: _currentLayer ? _currentLayer.pageImplicitHeight : 0

    // The pages and keys the layers are built from. Reassigning a list property passes
    // through every intermediate length (0, 1, ...), which would tear down and rebuild
    // every layer; so changes are taken as one batch at the end of the event turn, or
    // at once when the index changes (an owner swapping pages sets them first).
    property var _pages: []
    property var _keys: []
    property bool _applying: false
    property int _index: index

    function _sameList(a, b) {
        if (a.length !== b.length)
            return false
        for (let i = 0; i < a.length; ++i) {
            if (a[i] !== b[i])
                return false
        }
        return true
    }

    // Set when the view holding the stack goes: its context goes at once, the stack a
    // little later, so a batch still pending then is dropped (the stack's functions can
    // no longer run).
    property bool _released: false
    Component.onDestruction: _released = true

    // Takes pending changes of `pages` and `pageKeys` now instead of at the end of
    // the event turn.
    function applyPages() {
        if (_released)
            return
        const pages = []
        for (let i = 0; i < stack.pages.length; ++i)
            pages.push(stack.pages[i])
        const keys = []
        for (let i = 0; i < pages.length; ++i)
            keys.push(stack.pageKeys && i < stack.pageKeys.length ? stack.pageKeys[i] : undefined)
        const pagesChanged = !_sameList(pages, _pages)
        const keysChanged = !_sameList(keys, _keys)
        if (!pagesChanged && !keysChanged)
            return
        // A layer whose page and key both change must load once, the new page under the
        // new key: loading on the first of the two changes would build the page twice.
        _applying = true
        if (pagesChanged)
            _pages = pages
        if (keysChanged)
            _keys = keys
        _applying = false
        for (let i = 0; i < layers.count; ++i) {
            const layer = layers.itemAt(i)
            if (layer)
                layer.refresh()
        }
    }

    onPagesChanged: Qt.callLater(stack.applyPages)
    onPageKeysChanged: Qt.callLater(stack.applyPages)
    onIndexChanged: {
        applyPages()
        _index = index
    }
    Component.onCompleted: applyPages()

    OrvexFadeStackController {
        id: fade
        count: stack._pages.length
        index: stack._index
        duration: stack.duration
        onSettled: stack.settled()
    }

    Repeater {
        id: layers
        model: stack._pages.length

        delegate: Item {
            id: layer

            required property int index
            readonly property bool shown: fade.shown[index] === true
            readonly property bool current: fade.currentIndex === index
            readonly property Component component: stack._pages[index] ?? null
            readonly property var key: stack._keys[index]
            readonly property Item page: content.item
            readonly property real pageImplicitWidth: page ? page.implicitWidth : 0
            readonly property real pageImplicitHeight: page ? page.implicitHeight : 0
            property var loadedKey

            objectName: "orvex-fade-index-layer-" + index
            anchors.fill: parent
            z: fade.zOrders[index] ?? 0
            visible: shown
            enabled: current
            opacity: fade.opacities[index] ?? 0
            Accessible.ignored: !current

            // Loads, keeps or drops the page so the layer holds exactly what it should:
            // the page while drawn or while state is maintained, nothing otherwise.
            function refresh() {
                if (stack._applying)
                    return
                const wanted = (shown || stack.maintainState) ? component : null
                if (wanted === null) {
                    content.sourceComponent = null
                    loadedKey = undefined
                    return
                }
                if (content.sourceComponent === wanted && loadedKey === key)
                    return
                content.sourceComponent = null
                loadedKey = key
                content.sourceComponent = wanted
            }

            onShownChanged: refresh()
            onComponentChanged: refresh()
            onKeyChanged: refresh()
            Component.onCompleted: refresh()

            Connections {
                target: stack
                function onMaintainStateChanged() { layer.refresh() }
            }

            Loader {
                id: content
                anchors.fill: stack.fit === OrvexFadeIndexedStack.Loose ? undefined : parent
            }
        }
    }
}
