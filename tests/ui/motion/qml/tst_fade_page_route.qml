import QtQuick
import QtQuick.Controls
import QtTest
import OrvexDeck

// The navigator route: pushed pages fade in, popped pages fade out, and nothing
// visibly moves while the platform disables animations.
TestCase {
    id: testCase
    name: "OrvexFadePageRoute"
    when: windowShown

    Window {
        id: window
        width: 400
        height: 300
        visible: true
    }

    Component {
        id: page
        Rectangle { color: "white" }
    }
    Component {
        id: navigatorComponent
        StackView {
            id: navigator
            anchors.fill: parent
            OrvexFadePageRoute { stackView: navigator }
        }
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
    }

    function makeNavigator() {
        const navigator = createTemporaryObject(navigatorComponent, window.contentItem)
        verify(navigator)
        navigator.push(page, {}, StackView.Immediate)
        return navigator
    }

    function test_pushAndPopFade() {
        const navigator = makeNavigator()
        const first = navigator.currentItem
        const second = navigator.push(page)
        verify(navigator.busy)
        compare(second.opacity, 0, "a pushed page starts transparent")
        tryCompare(navigator, "busy", false)
        compare(second.opacity, 1)

        navigator.pop()
        verify(navigator.busy)
        compare(first.opacity, 0, "the page beneath fades back in")
        compare(second.opacity, 1)
        tryCompare(navigator, "busy", false)
        compare(first.opacity, 1)
    }

    function test_disabledAnimationsShowPagesWithoutTransition() {
        OrvexPlatformSettings.disableAnimations = true
        const navigator = makeNavigator()
        const first = navigator.currentItem
        const second = navigator.push(page)
        verify(navigator.busy, "the route keeps its timing")
        compare(second.opacity, 1)
        compare(first.opacity, 1)
        tryCompare(navigator, "busy", false)

        navigator.pop()
        compare(first.opacity, 1)
        compare(second.opacity, 1)
        tryCompare(navigator, "busy", false)
    }
}
