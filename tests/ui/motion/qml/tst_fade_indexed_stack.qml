import QtQuick
import QtTest
import OrvexDeck

// The stack's layers as the user meets them: what is drawn, what can be clicked and
// which page instances survive being hidden.
TestCase {
    id: testCase
    name: "OrvexFadeIndexedStack"
    when: windowShown

    Window {
        id: window
        width: 400
        height: 300
        visible: true
    }

    // A page that remembers a value and counts clicks on its left half only.
    Component {
        id: leftClickPage
        Item {
            property int value: 0
            property int clicks: 0
            MouseArea {
                width: parent.width / 2
                height: parent.height
                onClicked: parent.clicks += 1
            }
        }
    }
    // A page with no pointer handling at all: clicks pass through it.
    Component {
        id: passivePage
        Item {
            property int value: 0
        }
    }
    Component {
        id: stackComponent
        OrvexFadeIndexedStack {
            anchors.fill: parent
            // Long enough that no fade ends on its own; tests drive it with seek().
            duration: 600000
        }
    }

    // A stack in a view that owns its context, as a list's row does.
    Component {
        id: stackRows
        Item {
            property int rows: 1
            function row() { return repeater.itemAt(0) }
            anchors.fill: parent
            Repeater {
                id: repeater
                model: parent.rows
                delegate: OrvexFadeIndexedStack {
                    duration: 600000
                }
            }
        }
    }

    property var stack: null

    // createObject's initial properties cannot fill a list property, so the pages
    // are handed over once the stack exists; the stack takes them at the end of the
    // event turn.
    function makeStack(properties) {
        const pages = properties.pages
        delete properties.pages
        stack = createTemporaryObject(stackComponent, window.contentItem, properties)
        verify(stack)
        stack.pages = pages
        wait(0)
        return stack
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
        stack = null
    }

    function test_fadingOutLayerNeverGetsPointerEvents() {
        makeStack({ pages: [leftClickPage, passivePage], index: 0 })
        const first = stack.pageAt(0)
        mouseClick(stack, 50, 150)
        compare(first.clicks, 1, "the current page takes clicks")

        stack.index = 1
        verify(stack.controller.fading)
        stack.controller.seek(0.1)
        compare(stack.visibleLayers, [0, 1])
        verify(stack.layerAt(0).opacity > 0, "the old page is still drawn while it fades out")
        mouseClick(stack, 50, 150)
        compare(first.clicks, 1, "a page that is fading out gets no clicks")

        stack.controller.seek(1)
        compare(stack.visibleLayers, [1])
        verify(!stack.layerAt(0).visible)
        mouseClick(stack, 50, 150)
        compare(first.clicks, 1)
    }

    function test_disabledAnimationsSwitchAtOnce() {
        OrvexPlatformSettings.disableAnimations = true
        makeStack({ pages: [passivePage, passivePage], index: 0 })
        let settled = 0
        stack.settled.connect(() => settled += 1)
        stack.index = 1
        compare(stack.visibleLayers, [1])
        verify(!stack.controller.fading)
        verify(!stack.layerAt(0).visible)
        compare(stack.layerAt(1).opacity, 1)
        compare(settled, 1)
    }

    function test_maintainState_data() {
        return [
            { tag: "maintainState off", maintainState: false, kept: false },
            { tag: "maintainState on", maintainState: true, kept: true },
        ]
    }

    function test_maintainState(data) {
        OrvexPlatformSettings.disableAnimations = true
        makeStack({ pages: [passivePage, passivePage], index: 0, maintainState: data.maintainState })
        const first = stack.pageAt(0)
        first.value = 42

        stack.index = 1
        compare(stack.pageAt(0) !== null, data.kept, "a hidden page lives only while state is kept")
        stack.index = 0
        compare(stack.pageAt(0) === first, data.kept)
        compare(stack.pageAt(0).value, data.kept ? 42 : 0)
    }

    // Continuous motion in this application runs only while its item is visible.
    Component {
        id: movingPage
        Item {
            id: moving
            property alias moving: motion.running
            NumberAnimation on rotation {
                id: motion
                running: moving.visible
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
    }

    function test_hiddenPagesStopTheirMotion() {
        makeStack({ pages: [movingPage, passivePage], index: 0 })
        const first = stack.pageAt(0)
        verify(first.moving)
        stack.index = 1
        verify(first.moving, "a page fading out keeps moving")
        stack.controller.seek(1)
        verify(!first.moving, "a hidden page stops")
        stack.index = 0
        verify(first.moving, "and moves again when shown")
    }

    function test_fit_data() {
        return [
            { tag: "pass-through", fit: OrvexFadeIndexedStack.PassThrough, width: 400 },
            { tag: "expand", fit: OrvexFadeIndexedStack.Expand, width: 400 },
            { tag: "loose", fit: OrvexFadeIndexedStack.Loose, width: 120 },
        ]
    }

    Component {
        id: sizedPage
        Item {
            implicitWidth: 120
            implicitHeight: 80
        }
    }

    function test_fit(data) {
        makeStack({ pages: [sizedPage], index: 0, fit: data.fit })
        compare(stack.pageAt(0).width, data.width)
        compare(stack.implicitWidth, 120)
        compare(stack.implicitHeight, 80)
    }

    // New pages handed over in the event turn in which the row goes: the batch still
    // pending must not run on the released stack.
    function test_pagesPendingWhenTheStackGoes() {
        const view = createTemporaryObject(stackRows, window.contentItem)
        view.row().pages = [passivePage]
        wait(0)
        view.row().pages = [passivePage, leftClickPage]
        view.row().pageKeys = ["a", "b"]
        view.rows = 0
        wait(0)
        wait(0)
        compare(view.row(), null)
    }
}
