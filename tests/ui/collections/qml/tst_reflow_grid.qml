import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: gridComponent
        OrvexReflowGrid {
            width: 1000
            itemHeight: 236
            itemWidth: 258
            minItemWidth: 260
            maxColumns: 6
            spacing: 18
            runSpacing: 18
            delegate: Rectangle {
                property var itemData
                property int clicks: 0
                property int dataChanges: 0
                onItemDataChanged: ++dataChanges
                color: "gray"
            }
        }
    }

    TestCase {
        name: "ReflowGrid"
        when: windowShown

        function cleanup() { OrvexPlatformSettings.disableAnimations = false }

        function threeTiles() {
            const grid = createTemporaryObject(gridComponent, root)
            grid.items = [{ id: "a" }, { id: "b" }, { id: "c" }]
            return grid
        }

        function test_worked_examples_data() {
            return [
                { tag: "board catalogue at 1000", width: 1000, itemWidth: 258, minItemWidth: 260, maxColumns: 6, spacing: 18,
                  itemHeight: 236, count: 4, columns: 3, tileWidth: 258, lefts: [0, 276, 552, 0], tops: [0, 0, 0, 254] },
                { tag: "my devices at 1000", width: 1000, itemWidth: 232, minItemWidth: 260, maxColumns: 6, spacing: 20,
                  itemHeight: 244, count: 5, columns: 4, tileWidth: 232, lefts: [0, 252, 504, 756, 0], tops: [0, 0, 0, 0, 264] },
                { tag: "gallery at 500", width: 500, itemWidth: -1, minItemWidth: 320, maxColumns: 2, spacing: 14,
                  itemHeight: 118, count: 2, columns: 1, tileWidth: 500, lefts: [0, 0], tops: [0, 132] },
                { tag: "gallery at 700", width: 700, itemWidth: -1, minItemWidth: 320, maxColumns: 2, spacing: 14,
                  itemHeight: 118, count: 3, columns: 2, tileWidth: 343, lefts: [0, 357, 0], tops: [0, 0, 132] },
                { tag: "board catalogue capped at 6", width: 3000, itemWidth: 258, minItemWidth: 260, maxColumns: 6, spacing: 18,
                  itemHeight: 236, count: 7, columns: 6, tileWidth: 258, lefts: [0, 276, 552, 828, 1104, 1380, 0], tops: [0, 0, 0, 0, 0, 0, 254] },
            ]
        }
        function test_worked_examples(data) {
            OrvexPlatformSettings.disableAnimations = true
            const items = []
            for (let i = 0; i < data.count; ++i)
                items.push({ id: "tile-" + i })
            const grid = createTemporaryObject(gridComponent, root, {
                width: data.width, itemWidth: data.itemWidth, minItemWidth: data.minItemWidth, maxColumns: data.maxColumns,
                spacing: data.spacing, runSpacing: data.spacing, itemHeight: data.itemHeight, items: items })
            compare(grid.layoutInfo.columns, data.columns)
            for (let i = 0; i < data.count; ++i) {
                const tile = grid.tileFor("tile-" + i)
                compare(tile.objectName, "reflow-slot-tile-" + i)
                compare(tile.width, data.tileWidth, "width of tile " + i)
                compare(tile.x, data.lefts[i], "left of tile " + i)
                compare(tile.y, data.tops[i], "top of tile " + i)
            }
        }

        function test_new_tiles_appear_at_once_in_their_slots() {
            const grid = threeTiles()
            compare(grid.tileFor("a").x, 0)
            compare(grid.tileFor("b").x, 276)
            compare(grid.tileFor("c").x, 552)
            compare(grid.tileFor("c").opacity, 1)
            tryCompare(grid, "implicitHeight", 236)
        }

        function test_removed_tile_fades_in_place_while_the_next_glides() {
            const grid = threeTiles()
            const b = grid.tileFor("b")
            const c = grid.tileFor("c")
            grid.items = [{ id: "a" }, { id: "c" }]
            // Still one frame at full opacity in its old place.
            compare(b.leaving, true)
            compare(b.opacity, 1)
            compare(b.x, 276)
            compare(b.enabled, false)
            verify(c.x > 276, "the third tile glides rather than jumps")
            tryCompare(c, "x", 276)
            tryVerify(function() { return grid.tileFor("b") === null }, 2000, "the removed tile retires after its fade")
        }

        function test_a_tile_readded_while_fading_comes_back_as_the_same_tile() {
            const grid = threeTiles()
            const b = grid.tileFor("b")
            grid.items = [{ id: "a" }, { id: "c" }]
            wait(40)
            grid.items = [{ id: "a" }, { id: "b" }, { id: "c" }]
            compare(grid.tileFor("b"), b)
            compare(b.leaving, false)
            tryCompare(b, "opacity", 1)
            wait(250)
            compare(grid.tileFor("b"), b)
        }

        function test_a_faded_tile_is_kept_and_comes_back_at_once() {
            const grid = threeTiles()
            const b = grid.tileFor("b")
            findChild(b, "reflow-tile-content").item.clicks = 3
            grid.items = [{ id: "a" }, { id: "c" }]
            tryVerify(function() { return grid.tileFor("b") === null }, 2000, "the removed tile retires after its fade")
            compare(b.visible, false)
            grid.items = [{ id: "c" }, { id: "b" }, { id: "a" }]
            compare(grid.tileFor("b"), b, "the kept tile is shown again")
            compare(findChild(b, "reflow-tile-content").item.clicks, 3, "with its delegate's state")
            compare(b.visible, true)
            compare(b.opacity, 1, "without a fade")
            compare(b.x, 276, "in its new slot at once")
            compare(grid.tileFor("a").leaving, false)
        }

        function test_tiles_beyond_the_most_ever_shown_are_not_kept() {
            OrvexPlatformSettings.disableAnimations = true
            const grid = threeTiles()
            grid.items = [{ id: "d" }, { id: "e" }, { id: "f" }]
            tryVerify(function() { return grid._tileCount === 3 }, 2000, "the replaced tiles are destroyed, not kept")
            for (const id of ["d", "e", "f"])
                verify(grid.tileFor(id) !== null)
        }

        function test_removing_every_tile_keeps_one_row_until_faded() {
            OrvexPlatformSettings.disableAnimations = false
            const grid = threeTiles()
            tryCompare(grid, "implicitHeight", 236)
            grid.items = []
            compare(grid.empty, false)
            wait(60)
            compare(grid.implicitHeight, 236)
            tryCompare(grid, "empty", true)
            tryCompare(grid, "implicitHeight", 0)
        }

        function test_without_animations_everything_is_immediate() {
            OrvexPlatformSettings.disableAnimations = true
            const grid = threeTiles()
            const c = grid.tileFor("c")
            grid.items = [{ id: "a" }, { id: "c" }]
            compare(c.x, 276)
            tryVerify(function() { return grid.tileFor("b") === null })
        }

        // A search hands the grid the same objects again: tiles that stay keep theirs and
        // re-evaluate nothing; a new object for an id still reaches its tile.
        function test_a_tile_given_the_same_object_again_is_left_as_it_was() {
            OrvexPlatformSettings.disableAnimations = true
            const a = { id: "a" }, b = { id: "b" }, c = { id: "c" }
            const grid = createTemporaryObject(gridComponent, root, { items: [a, b, c] })
            grid.items = [a, b, c] // what a tile is created with is a copy of the object
            const content = id => findChild(grid.tileFor(id), "reflow-tile-content").item
            const changesOfA = content("a").dataChanges
            const changesOfC = content("c").dataChanges
            grid.items = [a, c]
            grid.items = [a, b, c]
            compare(content("a").dataChanges, changesOfA, "the same object is not handed again")
            compare(content("c").dataChanges, changesOfC)
            compare(grid.tileFor("c").x, 552, "the tile that moved away and back is in its slot")
            const newerA = { id: "a", title: "newer" }
            grid.items = [newerA, b, c]
            compare(content("a").itemData, newerA)
            compare(content("a").dataChanges, changesOfA + 1)
        }

        function test_width_change_reflows_columns() {
            OrvexPlatformSettings.disableAnimations = true
            const grid = threeTiles()
            grid.width = 500
            compare(grid.layoutInfo.columns, 1)
            compare(grid.tileFor("c").y, 2 * (236 + 18))
            compare(grid.implicitHeight, 3 * 236 + 2 * 18)
        }
    
        function thirtyTiles() {
            const items = []
            for (let i = 0; i < 30; ++i)
                items.push({ id: "t" + i })
            return createTemporaryObject(gridComponent, root, { items: items })
        }

        function drawn(grid, id) {
            return findChild(grid.tileFor(id), "reflow-tile-content").opacity === 1
        }

        // 3 columns, rows 254 apart: row 0 is in the 800-high window, row 8 (t24) far below.
        function test_only_tiles_near_the_window_are_drawn() {
            const grid = thirtyTiles()
            waitForRendering(grid)
            tryVerify(() => !drawn(grid, "t24"), 1000, "a tile far below the window is not drawn")
            verify(drawn(grid, "t0"))
            verify(drawn(grid, "t12"), "a row just below the window is drawn")
            compare(grid.tileFor("t24").visible, true, "it stays in the scene (focus, state)")

            grid.y = -2000
            tryVerify(() => drawn(grid, "t24"), 1000, "scrolled into view, it is drawn")
            verify(!drawn(grid, "t0"))
        }

        function test_a_reflow_glides_tiles_on_screen_and_moves_the_others_at_once() {
            const grid = thirtyTiles()
            waitForRendering(grid)
            tryVerify(() => !drawn(grid, "t24"))
            grid.width = 500
            // One column: t1 moves from row 0 to row 1, t29 from row 9 to row 29.
            verify(grid.tileFor("t1").y < 254, "a tile on screen glides")
            compare(grid.tileFor("t29").y, 29 * 254, "a tile off screen before and after moves at once")
            tryCompare(grid.tileFor("t1"), "y", 254)
            compare(grid.tileFor("t1").x, 0)
        }
}
}
