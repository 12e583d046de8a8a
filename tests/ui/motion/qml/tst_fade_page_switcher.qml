import QtQuick
import QtTest
import OrvexDeck

// The page switcher as its owners drive it: by page key and page component.
TestCase {
    id: testCase
    name: "OrvexFadePageSwitcher"
    when: windowShown

    property string label: "first"
    property int builds: 0

    Window {
        id: window
        width: 400
        height: 300
        visible: true
    }

    Component {
        id: pageA
        Item {
            property string name: "A"
            property int value: 0
            property string shownLabel: testCase.label
        }
    }
    Component {
        id: pageA2
        Item {
            property string name: "A2"
            property int value: 0
        }
    }
    Component {
        id: pageB
        Item {
            property string name: "B"
            property int value: 0
        }
    }
    Component {
        id: countedPage
        Item {
            property string name: "counted"
            Component.onCompleted: testCase.builds += 1
        }
    }
    Component {
        id: switcherComponent
        OrvexFadePageSwitcher {
            anchors.fill: parent
            stackKey: "test-fade"
            // Long enough that no fade ends on its own; tests drive it with seek().
            duration: 600000
        }
    }

    Component {
        id: switcherRows
        Item {
            property int rows: 1
            function row() { return repeater.itemAt(0) }
            anchors.fill: parent
            Repeater {
                id: repeater
                model: parent.rows
                delegate: OrvexFadePageSwitcher {
                    duration: 600000
                }
            }
        }
    }

    property var switcher: null

    function makeSwitcher(properties) {
        switcher = createTemporaryObject(switcherComponent, window.contentItem, properties)
        verify(switcher)
        return switcher
    }

    // Key and page are taken together at the end of the event turn.
    function show(key, page) {
        switcher.pageKey = key
        switcher.page = page
        wait(0)
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
        label = "first"
        builds = 0
        switcher = null
    }

    function test_startsOnItsPage() {
        makeSwitcher({ pageKey: "a", page: pageA })
        compare(switcher.stack.objectName, "test-fade")
        compare(switcher.currentPageItem().name, "A")
        compare(switcher.stack.visibleLayers, [0])
    }

    function test_disabledAnimationsShowTheNewPageAtOnce() {
        OrvexPlatformSettings.disableAnimations = true
        makeSwitcher({ pageKey: "a", page: pageA })
        show("b", pageB)
        compare(switcher.currentPageItem().name, "B")
        compare(switcher.stack.visibleLayers, [switcher.activeSlot])
        verify(!switcher.stack.controller.fading)
        compare(switcher.stack.pageAt(1 - switcher.activeSlot), null, "the old page is released")
    }

    function test_sameKeyKeepsThePageAndItsState() {
        makeSwitcher({ pageKey: "a", page: pageA })
        const page = switcher.currentPageItem()
        page.value = 7

        label = "second"
        show("a", pageA2)
        verify(!switcher.stack.controller.fading, "no fade for the same key")
        compare(switcher.stack.visibleLayers, [0])
        verify(switcher.currentPageItem() === page)
        compare(page.value, 7)
        compare(page.shownLabel, "second", "the page's bindings carry the new state")
    }

    function test_keyAndPageChangedInEitherOrderPairUp_data() {
        return [ { tag: "key first", keyFirst: true }, { tag: "page first", keyFirst: false } ]
    }

    function test_keyAndPageChangedInEitherOrderPairUp(data) {
        makeSwitcher({ pageKey: "a", page: pageA })
        if (data.keyFirst) {
            switcher.pageKey = "b"
            switcher.page = pageB
        } else {
            switcher.page = pageB
            switcher.pageKey = "b"
        }
        wait(0)
        compare(switcher.currentPageItem().name, "B")
    }

    // The incoming slot's page and key change together: the page is built once, not
    // once for the new page under the old key and again for the new key.
    function test_eachSwitchBuildsTheIncomingPageOnce() {
        makeSwitcher({ pageKey: "a", page: pageA })
        show("b", countedPage)
        compare(switcher.currentPageItem().name, "counted")
        compare(builds, 1)
        show("c", countedPage)
        compare(builds, 2)
    }

    function test_backAndForthWithinOneFadeLeavesOnlyTheFirstPage() {
        makeSwitcher({ pageKey: "a", page: pageA })
        const a = switcher.currentPageItem()
        a.value = 3

        show("b", pageB)
        compare(switcher.activeSlot, 1)
        const fade = switcher.stack.controller
        verify(fade.fading)
        fade.seek(0.3)
        const aOpacity = switcher.stack.layerAt(0).opacity
        const bOpacity = switcher.stack.layerAt(1).opacity
        verify(aOpacity > 0 && aOpacity < 1)
        verify(bOpacity > 0 && bOpacity < 1)

        show("a", pageA)
        compare(switcher.activeSlot, 0)
        verify(switcher.currentPageItem() === a, "A fades back in as the same page")
        compare(a.value, 3)
        fuzzyCompare(switcher.stack.layerAt(0).opacity, aOpacity, 1e-6)
        fuzzyCompare(switcher.stack.layerAt(1).opacity, bOpacity, 1e-6)
        compare(switcher.stack.visibleLayers, [1, 0])

        fade.seek(0.5)
        verify(switcher.stack.layerAt(0).opacity > aOpacity)
        verify(switcher.stack.layerAt(1).opacity < bOpacity)

        fade.seek(1)
        compare(switcher.stack.visibleLayers, [0])
        compare(switcher.stack.layerAt(0).opacity, 1)
        compare(switcher.stack.pageAt(1), null, "B's slot holds the placeholder")
        verify(switcher.stack.pageKeys[1] !== "b")
    }

    function test_outgoingPageIsReleasedAfterTheFade() {
        makeSwitcher({ pageKey: "a", page: pageA })
        show("b", pageB)
        const fade = switcher.stack.controller
        fade.seek(0.5)
        compare(switcher.stack.pageAt(0).name, "A", "the old page lives while it fades out")
        fade.seek(1)
        compare(switcher.stack.pageAt(0), null)

        // The released slot takes the next page, built afresh.
        show("c", pageA)
        compare(switcher.activeSlot, 0)
        compare(switcher.currentPageItem().value, 0)
        compare(switcher.stack.visibleLayers, [1, 0])
    }

    // A row that changes its key and goes in the same event turn (a list dropping a row
    // on a state change): the change still pending must not run on the released switcher.
    function test_keyChangePendingWhenTheSwitcherGoes() {
        const view = createTemporaryObject(switcherRows, window.contentItem)
        const row = view.row()
        row.pageKey = "a"
        row.page = pageA
        wait(0)
        row.pageKey = "b"
        row.page = pageB
        view.rows = 0
        wait(0)
        wait(0)
        compare(view.row(), null)
    }
}
