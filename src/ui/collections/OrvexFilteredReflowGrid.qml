import QtQuick
import OrvexDeck

// The reflow grid of a list model that a filter in C++ narrows and widens: every row is
// one tile for as long as the row lives, placed at its `slot` role (-1: filtered out).
// Tiles glide to new places as OrvexReflowGrid's do; a tile filtered out on screen
// stays one frame, then fades out where it was; one filtered out off screen goes at
// once. A filter change only writes the slots that change: nothing is built in script
// per change, and a tile that comes back is moved, not made or shown again (a hidden
// tile waits outside the grid, where no input reaches it, with its content intact).
//
// model: rows with roles tileId (text), itemData (given to the delegate as `itemData`)
// and slot; count: how many rows have a slot (the model's own count of them); active:
// false while a container hides the grid without making it invisible: its tiles then
// count as far from the window (no input, nothing drawn) and stay where they are.
Item {
    id: grid

    property alias model: tiles.model
    property int count: 0
    property bool active: true
    property Component delegate
    property real itemHeight: 100
    // Below zero: none, the tiles stretch to share the width.
    property real itemWidth: -1
    property real minItemWidth: 100
    property int maxColumns: 1
    property real spacing: 0
    property real runSpacing: 0

    // Columns depend on the width alone, so a filter change computes nothing here.
    readonly property var layoutInfo: OrvexReflowMath.layout(width, 0, itemHeight, itemWidth, minItemWidth, maxColumns,
                                                              spacing, runSpacing)
    readonly property int columns: layoutInfo.columns
    readonly property real tileWidth: layoutInfo.tileWidth
    readonly property int rows: Math.max(1, Math.ceil(count / columns))
    property int leavingCount: 0
    readonly property bool empty: count === 0 && leavingCount === 0
    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : 180
    // Where hidden tiles wait: far left of the grid, beyond any clip.
    readonly property real parkedX: -1e6

    implicitHeight: empty ? 0 : rows * itemHeight + (rows - 1) * runSpacing
    Behavior on implicitHeight {
        NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
    }

    // The band of the grid the window shows, widened by a row on either side (see
    // OrvexReflowGrid) and out to whole rows; read once per frame. Whole rows: while the
    // page scrolls or the groups above change height, the band moves only when a row
    // comes or goes, and the tiles re-evaluate nothing on the other frames.
    property real _viewTop: -Infinity
    property real _viewBottom: Infinity

    function _onScreen(top) {
        return top + itemHeight >= _viewTop && top <= _viewBottom
    }

    function _followView() {
        const window = Window.window
        if (!window || !visible)
            return
        const top = -mapToItem(null, 0, 0).y
        const pitch = itemHeight + runSpacing
        const viewTop = Math.floor(top / pitch - 1) * pitch
        const viewBottom = Math.ceil((top + window.height) / pitch + 1) * pitch
        if (viewTop !== _viewTop)
            _viewTop = viewTop
        if (viewBottom !== _viewBottom)
            _viewBottom = viewBottom
    }

    Connections {
        target: grid.Window.window
        function onAfterAnimating() { grid._followView() }
    }

    // The tile of a row id that is shown or leaving, else null.
    function tileFor(id) {
        for (let i = 0; i < tiles.count; ++i) {
            const tile = tiles.itemAt(i)
            if (tile && tile.tileId === id)
                return tile.parked ? null : tile
        }
        return null
    }

    Repeater {
        id: tiles

        delegate: Item {
            id: tile

            required property string tileId
            required property var itemData
            required property int slot
            property bool leaving: false
            // Set one frame after the tile starts leaving, when its fade begins.
            property bool fading: false
            // Hidden outside the grid until its slot comes back.
            property bool parked: true
            // Placed by the grid's rules, which set this before each move.
            property bool glides: false
            property bool appearing: false
            // Where the tile was last sent (x, y and width may still be gliding there).
            property real toX: NaN
            property real toY: NaN
            property real toWidth: NaN
            // Required properties are set, and their handlers run, before the tile's own
            // bindings are: it acts only once it is complete.
            property bool ready: false
            readonly property int columns: grid.columns
            readonly property real pitchX: grid.tileWidth + grid.spacing
            readonly property real pitchY: grid.itemHeight + grid.runSpacing

            objectName: "reflow-slot-" + tileId
            x: grid.parkedX
            // Leaving tiles are painted beneath the current ones. Only shown tiles near the
            // window take input and keyboard focus: Tab must not reach a card the filter
            // hides. Tied to the window rather than to the slot, so that a keystroke that
            // hides or shows hundreds of tiles walks none of their cards.
            z: leaving ? 0 : 1
            enabled: !leaving && onScreen
            // Hover is delivered again on every frame that moves something, through every
            // card that takes hover; a clipped tile away from the pointer is passed over
            // whole. Tiles near the window are not clipped: a hovered card's shadow
            // reaches past its edges.
            clip: !onScreen

            Behavior on x { enabled: tile.glides; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }
            Behavior on y { enabled: tile.glides; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }
            Behavior on width { enabled: tile.glides; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }
            Behavior on opacity { enabled: !tile.appearing; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }

            // To its slot; a tile already headed there is left alone.
            function _place() {
                if (slot < 0)
                    return
                const slotX = (slot % columns) * pitchX
                const slotY = Math.floor(slot / columns) * pitchY
                if (!parked && toX === slotX && toY === slotY && toWidth === grid.tileWidth && height === grid.itemHeight)
                    return
                glides = !parked && grid.active && (grid._onScreen(y) || grid._onScreen(slotY))
                toX = slotX
                toY = slotY
                toWidth = grid.tileWidth
                x = slotX
                y = slotY
                width = grid.tileWidth
                height = grid.itemHeight
            }

            function _show() {
                if (parked) {
                    // Shown at once in its slot.
                    appearing = true
                    opacity = 1
                    appearing = false
                    _place()
                    parked = false
                    return
                }
                if (leaving) {
                    leaving = false
                    fading = false
                    --grid.leavingCount
                    opacity = 1
                }
                _place()
            }

            function _hide() {
                if (parked || leaving)
                    return
                if (!grid.active || !grid._onScreen(y)) {
                    _park() // nobody sees it fade
                    return
                }
                leaving = true
                ++grid.leavingCount
                Qt.callLater(_startFade)
            }

            function _startFade() {
                if (!leaving || fading)
                    return
                fading = true
                opacity = 0
            }

            function _park() {
                if (leaving) {
                    leaving = false
                    fading = false
                    --grid.leavingCount
                }
                glides = false
                parked = true
                x = toX = grid.parkedX
            }

            onSlotChanged: if (ready) slot >= 0 ? _show() : _hide()
            onColumnsChanged: if (ready) _place()
            onPitchXChanged: if (ready) _place()
            onPitchYChanged: if (ready) _place()
            onOpacityChanged: if (fading && opacity <= 0) _park()
            Component.onCompleted: {
                ready = true
                if (slot >= 0)
                    _show()
            }
            Component.onDestruction: if (leaving) --grid.leavingCount

            readonly property bool onScreen: grid.active && !parked && grid._onScreen(y)
            // Once on screen, the content is kept (focus and state stay).
            property bool shown: false
            onOnScreenChanged: if (onScreen) shown = true

            Loader {
                objectName: "reflow-tile-content"
                anchors.fill: parent
                // Built when the tile first comes near the window; off screen, not drawn.
                active: tile.shown
                opacity: tile.onScreen ? 1 : 0
                sourceComponent: grid.delegate
                onLoaded: item.itemData = Qt.binding(function() { return tile.itemData })
            }
        }
    }
}
