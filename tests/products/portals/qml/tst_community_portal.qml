import QtQuick
import QtTest
import OrvexDeck

// The community sidebar and content over a real controller, the browser page a stand-in.
TestCase {
    id: testCase
    name: "CommunityPortal"
    when: windowShown

    Window {
        id: window
        width: 1000
        height: 700
        visible: true
    }

    Component {
        id: sceneComponent
        Row {
            property alias controller: portal
            anchors.fill: parent
            CommunityPortalController { id: portal }
            CommunityPortalSidebar {
                objectName: "sidebar"
                width: 240
                height: parent.height
                controller: portal
            }
            Item {
                objectName: "content-slot"
                width: parent.width - 240
                height: parent.height
                property bool built: false
                Loader {
                    anchors.fill: parent
                    active: parent.built
                    sourceComponent: CommunityPortalContent {
                        controller: portal
                        engineSource: Qt.resolvedUrl("StandInPortalEngine.qml")
                    }
                }
            }
        }
    }

    function makeScene() {
        const scene = createTemporaryObject(sceneComponent, window.contentItem)
        verify(scene)
        waitForRendering(scene)
        return scene
    }

    function shortcut(scene, index) { return findChild(scene, "community-shortcut-" + index) }

    function selectedShortcuts(scene) {
        const selected = []
        for (let i = 0; i < 9; ++i)
            if (shortcut(scene, i).selected)
                selected.push(i)
        return selected
    }

    function test_shortcuts_highlight_by_path_and_start_the_browser_where_chosen() {
        const scene = makeScene()
        compare(findChild(scene, "sidebar").count, 9)
        compare(shortcut(scene, 0).label, "话题")
        compare(shortcut(scene, 8).label, "所有类别")
        compare(selectedShortcuts(scene), [], "the forum home matches no shortcut")

        // Chosen before the browser exists: the browser starts there.
        mouseClick(shortcut(scene, 1))
        compare(selectedShortcuts(scene), [1])
        findChild(scene, "content-slot").built = true
        const page = findChild(scene, "stand-in-portal-page")
        verify(page)
        compare(page.loads, ["https://forum.orvexdeck.example/c/resource-center/resource-summary/75"])
        verify(page.pageScript.indexOf("orvexdeck-forum-content-style") >= 0)
        verify(page.navigator.allowedHosts.indexOf("forum.orvexdeck.example") >= 0)
        verify(page.navigator.allowedHosts.indexOf("course.orvexdeck.example") < 0)

        // Afterwards the sidebar drives the same browser.
        mouseClick(shortcut(scene, 0))
        compare(page.loads.length, 2)
        compare(page.loads[1], "https://forum.orvexdeck.example/latest")
        compare(selectedShortcuts(scene), [0])

        // Pages reached inside the forum move the highlight; the login site does not.
        page.host.pageStarted("https://forum.orvexdeck.example/t/welcome/42")
        compare(selectedShortcuts(scene), [])
        page.host.pageStarted("https://forum.orvexdeck.example/categories")
        compare(selectedShortcuts(scene), [8])
        page.host.pageStarted("https://login.orvexdeck.example/login")
        compare(selectedShortcuts(scene), [8])
        compare(String(scene.controller.currentUri), "https://forum.orvexdeck.example/categories")
    }
}
