import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root
    width: 1000
    height: 800

    // Rows as a C++ filter hands them: every row stays, `slot` says where it shows.
    Component {
        id: rowsComponent
        ListModel {}
    }

    Component {
        id: gridComponent
        OrvexFilteredReflowGrid {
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
                color: "gray"
                activeFocusOnTab: true
                MouseArea { anchors.fill: parent; onClicked: ++parent.clicks }
            }
        }
    }

    TestCase {
        name: "FilteredReflowGrid"
        when: windowShown

        function cleanup() { OrvexPlatformSettings.disableAnimations = false }

        // Rows with ids and slots; count follows the rows that have one.
        function gridOf(slots) {
            const rows = createTemporaryObject(rowsComponent, root)
            for (let i = 0; i < slots.length; ++i)
                rows.append({ tileId: "t" + i, itemData: "t" + i, slot: slots[i] })
            const grid = createTemporaryObject(gridComponent, root, { model: rows })
            grid.count = Qt.binding(function() {
                let shown = 0
                for (let i = 0; i < rows.count; ++i)
                    if (rows.get(i).slot >= 0)
                        ++shown
                return shown
            })
            return { grid: grid, rows: rows }
        }

        function filter(rows, slots) {
            for (let i = 0; i < slots.length; ++i)
                if (rows.get(i).slot !== slots[i])
                    rows.setProperty(i, "slot", slots[i])
        }

        function content(tile) { return findChild(tile, "reflow-tile-content").item }

        function test_rows_show_in_their_slots_and_hidden_rows_wait_outside() {
            OrvexPlatformSettings.disableAnimations = true
            const { grid } = gridOf([0, -1, 1, 2, 3])
            compare(grid.tileFor("t1"), null)
            const lefts = { t0: 0, t2: 276, t3: 552 }
            for (const id in lefts) {
                compare(grid.tileFor(id).x, lefts[id], id)
                compare(grid.tileFor(id).y, 0, id)
                compare(grid.tileFor(id).width, 258, id)
            }
            compare(grid.tileFor("t4").y, 254, "the fourth shown tile starts the second row")
            compare(grid.implicitHeight, 2 * 236 + 18)
            const parked = findChild(grid, "reflow-slot-t1")
            verify(parked.x + parked.width < 0, "the hidden tile waits left of the grid")
            compare(findChild(parked, "reflow-tile-content").status, Loader.Null, "and builds nothing")
        }

        function test_a_tile_filtered_out_fades_where_it_was_then_comes_back_as_it_was() {
            const { grid, rows } = gridOf([0, 1, 2])
            const b = grid.tileFor("t1")
            const c = grid.tileFor("t2")
            content(b).clicks = 3
            filter(rows, [0, -1, 1])
            // Still one frame at full opacity in its old place, taking no input.
            compare(b.leaving, true)
            compare(b.opacity, 1)
            compare(b.x, 276)
            compare(b.enabled, false)
            verify(c.x > 276, "the next tile glides rather than jumps")
            tryCompare(c, "x", 276)
            tryVerify(function() { return grid.tileFor("t1") === null }, 2000, "the tile waits outside after its fade")
            compare(grid.leavingCount, 0)
            compare(b.visible, true, "hidden without hiding its content")

            filter(rows, [2, 1, 0])
            compare(grid.tileFor("t1"), b, "the same tile is shown again")
            compare(content(b).clicks, 3, "with its delegate's state")
            compare(b.opacity, 1, "without a fade")
            compare(b.x, 276, "in its slot at once")
        }

        function test_a_tile_filtered_back_while_fading_stays() {
            const { grid, rows } = gridOf([0, 1, 2])
            const b = grid.tileFor("t1")
            filter(rows, [0, -1, 1])
            wait(40)
            filter(rows, [0, 1, 2])
            compare(b.leaving, false)
            compare(grid.leavingCount, 0)
            tryCompare(b, "opacity", 1)
            wait(250)
            compare(grid.tileFor("t1"), b)
        }

        function test_an_empty_filter_keeps_one_row_until_faded() {
            const { grid, rows } = gridOf([0, 1, 2])
            tryCompare(grid, "implicitHeight", 236)
            filter(rows, [-1, -1, -1])
            compare(grid.empty, false)
            wait(60)
            compare(grid.implicitHeight, 236)
            tryCompare(grid, "empty", true)
            tryCompare(grid, "implicitHeight", 0)
        }

        // 3 columns, rows 254 apart: slot 24 (row 8) is far below the 800-high window.
        function test_tiles_off_screen_go_at_once_and_are_not_drawn() {
            const slots = []
            for (let i = 0; i < 30; ++i)
                slots.push(i)
            const { grid, rows } = gridOf(slots)
            tryVerify(function() { return grid._viewBottom < 3000 })
            const far = grid.tileFor("t24")
            compare(findChild(far, "reflow-tile-content").opacity, 0)
            slots[24] = -1
            filter(rows, slots)
            compare(far.leaving, false, "nobody sees it fade")
            compare(grid.tileFor("t24"), null)
            compare(findChild(grid.tileFor("t0"), "reflow-tile-content").opacity, 1)
        }

        function test_a_waiting_tile_takes_no_click_at_its_old_place_nor_keyboard_focus() {
            OrvexPlatformSettings.disableAnimations = true
            const { grid, rows } = gridOf([0, 1, 2])
            const b = grid.tileFor("t1")
            filter(rows, [0, -1, 1])
            tryVerify(function() { return grid.tileFor("t1") === null })
            mouseClick(grid, 276 + 100, 100)
            compare(content(b).clicks, 0)
            content(grid.tileFor("t0")).forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(content(grid.tileFor("t2")).activeFocus, "Tab passes over the hidden tile")
        }

        function test_an_inactive_grid_keeps_its_tiles_in_place_undrawn_and_out_of_reach() {
            OrvexPlatformSettings.disableAnimations = true
            const { grid } = gridOf([0, 1])
            const b = grid.tileFor("t1")
            grid.active = false
            compare(b.x, 276, "left where it was")
            compare(findChild(b, "reflow-tile-content").opacity, 0)
            mouseClick(grid, 276 + 100, 100)
            compare(content(b).clicks, 0)
            content(grid.tileFor("t0")).forceActiveFocus()
            compare(content(grid.tileFor("t0")).activeFocus, false)

            grid.active = true
            compare(grid.tileFor("t1"), b)
            compare(findChild(b, "reflow-tile-content").opacity, 1)
            mouseClick(grid, 276 + 100, 100)
            compare(content(b).clicks, 1)
        }

        function test_width_change_reflows_columns() {
            OrvexPlatformSettings.disableAnimations = true
            const { grid } = gridOf([0, 1, 2])
            grid.width = 500
            compare(grid.columns, 1)
            compare(grid.tileFor("t2").y, 2 * (236 + 18))
            compare(grid.implicitHeight, 3 * 236 + 2 * 18)
        }
    }
}
