import QtQuick
import OrvexDeck

// Keyed tiles in as many columns as the width allows. When the width or the set of
// tiles changes, tiles glide to their new places; a removed tile stays one frame where
// it was, then fades out there; one that comes back while fading is current again.
// A faded tile is kept hidden (up to as many tiles as the grid has shown at once) and
// shown again at once when its id comes back: a search that narrows and widens a
// catalogue then moves tiles instead of building hundreds of them per keystroke.
//
// items: a list of objects, each with a unique text `id`; the delegate is built once per
// id and receives its object as `itemData`.
Item {
    id: grid

    property var items: []
    property Component delegate
    property real itemHeight: 100
    // Below zero: none, the tiles stretch to share the width.
    property real itemWidth: -1
    property real minItemWidth: 100
    property int maxColumns: 1
    property real spacing: 0
    property real runSpacing: 0
    // OrvexReflowAlignment.Start: rows begin at the left edge.
    property int alignment: OrvexReflowAlignment.Start

    readonly property var layoutInfo: OrvexReflowMath.layout(width, items.length, itemHeight, itemWidth,
                                                              minItemWidth, maxColumns, spacing, runSpacing)
    // Kept apart so that tiles are placed again only when these change, not on every
    // width change that leaves the columns as they are.
    readonly property int columns: layoutInfo.columns
    readonly property real tileWidth: layoutInfo.tileWidth
    onColumnsChanged: _place()
    onTileWidthChanged: _place()
    onItemHeightChanged: _place()
    onSpacingChanged: _place()
    onRunSpacingChanged: _place()
    property int leavingCount: 0
    readonly property bool empty: items.length === 0 && leavingCount === 0
    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : 180

    implicitHeight: empty ? 0 : layoutInfo.height
    Behavior on implicitHeight {
        NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
    }

    // id -> tile, current, leaving and retired alike.
    property var _tiles: ({})
    property int _tileCount: 0
    // The most tiles shown at once: retired tiles are kept up to this many tiles in all.
    property int _peak: 0

    // The band of the grid (in its own coordinates) that the window shows, widened by a
    // row on either side. Tiles wholly outside it are not drawn: a catalogue of hundreds
    // of tiles then costs each frame only what is on screen. Read once per frame, since
    // a scrolling or moving ancestor notifies the grid of nothing.
    property real _viewTop: -Infinity
    property real _viewBottom: Infinity

    function _onScreen(top) {
        return top + itemHeight >= _viewTop && top <= _viewBottom
    }

    // Every tile to its slot. A tile glides when it is on screen before or after the
    // move; one that stays off screen moves at once, so a reflow of a long catalogue
    // animates only what can be seen. A tile already headed for its slot is left alone:
    // a keystroke then touches only the tiles that move.
    function _place() {
        for (const id in _tiles) {
            const tile = _tiles[id]
            if (tile.retired)
                continue
            const x = (tile.slot % columns) * (tileWidth + spacing)
            const y = Math.floor(tile.slot / columns) * (itemHeight + runSpacing)
            if (tile.toX === x && tile.toY === y && tile.toWidth === tileWidth && tile.height === itemHeight)
                continue
            tile.glides = _onScreen(tile.y) || _onScreen(y)
            tile.toX = x
            tile.toY = y
            tile.toWidth = tileWidth
            tile.x = x
            tile.y = y
            tile.width = tileWidth
            tile.height = itemHeight
        }
    }

    function _followView() {
        const window = Window.window
        if (!window || !visible)
            return
        const top = -mapToItem(null, 0, 0).y
        const margin = itemHeight + runSpacing
        if (top - margin !== _viewTop)
            _viewTop = top - margin
        if (top + window.height + margin !== _viewBottom)
            _viewBottom = top + window.height + margin
    }

    Connections {
        target: grid.Window.window
        function onAfterAnimating() { grid._followView() }
    }

    function tileFor(id) {
        const tile = _tiles[id]
        return tile && !tile.retired ? tile : null
    }

    function _slotsFor(list) {
        const slots = {}
        for (let i = 0; i < list.length; ++i)
            slots[list[i].id] = i
        return slots
    }

    function _sync() {
        const slots = _slotsFor(items)
        const fresh = []
        _followView()
        for (const id in _tiles) {
            const tile = _tiles[id]
            if (!(id in slots) && !tile.leaving && !tile.retired) {
                if (!_onScreen(tile.y)) {
                    _retire(id) // nobody sees it fade
                    continue
                }
                tile.leaving = true
                tile.fresh = true
                fresh.push(tile)
            }
        }
        for (let i = 0; i < items.length; ++i) {
            const id = items[i].id
            if (slots[id] !== i)
                continue // a repeated id: the later entry wins
            let tile = _tiles[id]
            if (!tile) {
                // Shown at once in its slot.
                const x = (i % columns) * (tileWidth + spacing)
                const y = Math.floor(i / columns) * (itemHeight + runSpacing)
                tile = tileComponent.createObject(grid, {
                    tileId: id, slot: i, itemData: items[i], x: x, y: y, width: tileWidth, height: itemHeight,
                    toX: x, toY: y, toWidth: tileWidth })
                _tiles[id] = tile
                ++_tileCount
            } else if (tile.retired) {
                // Shown at once in its slot, like a new tile.
                tile.glides = false
                tile.appearing = true
                tile.slot = i
                if (tile.itemData !== items[i])
                    tile.itemData = items[i]
                tile.x = tile.toX = (i % columns) * (tileWidth + spacing)
                tile.y = tile.toY = Math.floor(i / columns) * (itemHeight + runSpacing)
                tile.width = tile.toWidth = tileWidth
                tile.height = itemHeight
                tile.opacity = 1
                tile.retired = false
                tile.appearing = false
            } else {
                // Only what changed is written: a tile that stays as it was re-evaluates
                // nothing of its content.
                if (tile.leaving) {
                    tile.leaving = false
                    tile.fresh = false
                    tile.opacity = 1
                }
                if (tile.slot !== i)
                    tile.slot = i
                if (tile.itemData !== items[i])
                    tile.itemData = items[i]
            }
        }
        if (items.length > _peak)
            _peak = items.length
        _place()
        _countLeaving()
        if (fresh.length > 0)
            Qt.callLater(_startLeavingFade)
    }

    // One frame after a removal the fresh leavers begin to fade.
    function _startLeavingFade() {
        for (const id in _tiles) {
            const tile = _tiles[id]
            if (tile.leaving && tile.fresh) {
                tile.fresh = false
                tile.opacity = 0
            }
        }
    }

    function _retireLeaving(id) {
        const tile = _tiles[id]
        if (!tile || !tile.leaving)
            return
        _retire(id)
        _countLeaving()
    }

    function _retire(id) {
        const tile = _tiles[id]
        tile.leaving = false
        if (_tileCount > _peak) {
            delete _tiles[id]
            --_tileCount
            tile.destroy()
        } else {
            tile.retired = true
        }
    }

    function _countLeaving() {
        let count = 0
        for (const id in _tiles)
            if (_tiles[id].leaving)
                ++count
        leavingCount = count
    }

    onItemsChanged: _sync()
    Component.onCompleted: _sync()

    Component {
        id: tileComponent

        Item {
            id: tile

            property string tileId
            property int slot
            property var itemData
            property bool leaving: false
            property bool fresh: false
            // Faded out and kept hidden until its id comes back.
            property bool retired: false
            // Set while a retired tile is shown again: it appears without a fade.
            property bool appearing: false
            // Placed by the grid, which sets this before each move.
            property bool glides: true
            // Where the grid last sent the tile (x, y and width may still be gliding there).
            property real toX: NaN
            property real toY: NaN
            property real toWidth: NaN

            objectName: "reflow-slot-" + tileId
            // Leaving tiles are painted beneath the current ones and take no input.
            z: leaving ? 0 : 1
            enabled: !leaving && !retired
            visible: !retired

            Behavior on x { enabled: tile.glides; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }
            Behavior on y { enabled: tile.glides; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }
            Behavior on width { enabled: tile.glides; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }
            Behavior on opacity { enabled: !tile.appearing; NumberAnimation { duration: grid.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve } }

            onOpacityChanged: if (leaving && !fresh && opacity <= 0) grid._retireLeaving(tileId)

            readonly property bool onScreen: grid._onScreen(y)
            // Once on screen, the content is kept (focus and state stay).
            property bool shown: false
            onOnScreenChanged: if (onScreen) shown = true
            Component.onCompleted: if (onScreen) shown = true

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
