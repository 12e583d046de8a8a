import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root
    width: 400
    height: 600

    Component {
        id: listComponent
        OrvexAnimatedList {
            width: 300
            itemBuilder: Rectangle {
                property int index
                property bool selected
                implicitHeight: 64
                color: selected ? "orange" : "gray"
            }
        }
    }

    TestCase {
        name: "AnimatedList"

        function cleanup() { OrvexPlatformSettings.disableAnimations = false }

        function make(count) {
            const list = createTemporaryObject(listComponent, root, { itemCount: count })
            list.height = Qt.binding(function() { return list.implicitHeight })
            return list
        }

        function key(k, repeat) {
            return { key: k, isAutoRepeat: repeat === true, accepted: false }
        }

        function test_height_follows_the_row_count_data() {
            return [
                { tag: "one row", count: 1, height: 64 },
                { tag: "two rows", count: 2, height: 134 },
                { tag: "five rows", count: 5, height: 344 },
                { tag: "nine rows", count: 9, height: 344 },
            ]
        }
        function test_height_follows_the_row_count(data) {
            compare(make(data.count).implicitHeight, data.height)
        }

        function test_a_list_that_fits_draws_no_fades() {
            const list = make(3)
            tryVerify(function() { return list.view.contentHeight > 0 })
            compare(list.topFade, 0)
            compare(list.bottomFade, 0)
            verify(!list.view.layer.enabled)
        }

        function test_edge_fades_follow_the_scroll_position() {
            const list = make(9)
            tryVerify(function() { return list.view.contentHeight > list.height })
            compare(list.topFade, 0)
            compare(list.bottomFade, 1)
            list.view.contentY = 25
            compare(list.topFade, 0.5)
            list.view.contentY = 60
            compare(list.topFade, 1)
            verify(list.view.layer.enabled, "drawn through the fade mask while there is more to scroll")
            list.view.contentY = list.view.contentHeight - list.height
            compare(list.bottomFade, 0)
            compare(list.topFade, 1)
        }

        function test_arrow_keys_and_enter() {
            const list = make(3)
            let activated = -1
            list.onActivate = function(i) { activated = i }

            verify(!list.handleKey(key(Qt.Key_Return)), "Enter with nothing selected is left to others")
            verify(list.handleKey(key(Qt.Key_Up)))
            compare(list.selectedIndex, 0, "Up with nothing selected selects the first row")
            list.selectedIndex = -1
            verify(list.handleKey(key(Qt.Key_Down)))
            compare(list.selectedIndex, 0, "Down with nothing selected selects the first row")
            verify(!list.handleKey(key(Qt.Key_Down, true)), "repeats are ignored")
            compare(list.selectedIndex, 0)
            list.handleKey(key(Qt.Key_Down))
            list.handleKey(key(Qt.Key_Down))
            compare(list.selectedIndex, 2)
            verify(list.handleKey(key(Qt.Key_Down)), "Down on the last row is still handled")
            compare(list.selectedIndex, 2)
            verify(list.handleKey(key(Qt.Key_Return)))
            compare(activated, 2)

            list.itemCount = 2
            verify(!list.handleKey(key(Qt.Key_Return)), "a selection past the end is not activated")
        }

        function test_rows_enter_when_half_visible() {
            OrvexPlatformSettings.disableAnimations = true
            const list = make(9)
            tryVerify(function() { return list.view.itemAtIndex(0) && list.view.itemAtIndex(0).entered })
            const fifth = list.view.itemAtIndex(4)
            verify(fifth.entered)
            // Scroll so that exactly half of the first row remains.
            list.view.contentY = 32
            verify(list.view.itemAtIndex(0).entered, "exactly half visible counts as visible")
            list.view.contentY = 33
            verify(!list.view.itemAtIndex(0).entered)
            compare(list.view.itemAtIndex(0).opacity, 0)
        }
    }
}
