import QtQuick
import QtTest
import OrvexDeck

// The embedded browser's frame around a stand-in page: set-up, progress line, error
// view and reload, and a page engine that cannot be created.
TestCase {
    id: testCase
    name: "EmbeddedPortalWebView"
    when: windowShown

    property var readyPages: []
    property var navigated: []

    Window {
        id: window
        width: 800
        height: 600
        visible: true
    }

    Component {
        id: viewComponent
        EmbeddedPortalWebView {
            anchors.fill: parent
            initialUri: "https://course.orvexdeck.example/course-detail/1.html"
            allowedHosts: ["course.orvexdeck.example"]
            pageScript: "document.title = 'x'"
            engineSource: Qt.resolvedUrl("StandInPortalEngine.qml")
            onControllerReady: page => {
                testCase.readyPages.push({ page: page, loadsAtReady: page.loads.length })
            }
            onNavigated: address => testCase.navigated.push(address)
        }
    }

    function init() {
        readyPages = []
        navigated = []
    }

    function makeView(properties) {
        const view = createTemporaryObject(viewComponent, window.contentItem, properties || {})
        verify(view)
        waitForRendering(view)
        return view
    }

    function test_sets_up_once_and_loads_the_initial_page_after_handing_out_the_controller() {
        const view = makeView()
        verify(view.controller)
        compare(readyPages.length, 1)
        compare(readyPages[0].page, view.controller)
        compare(readyPages[0].loadsAtReady, 0, "the controller is handed out before the first load")
        compare(view.controller.loads, ["https://course.orvexdeck.example/course-detail/1.html"])
        compare(view.controller.pageScript, "document.title = 'x'")
        compare(navigated, ["https://course.orvexdeck.example/course-detail/1.html"])

        view.initialUri = "https://course.orvexdeck.example/other.html"
        compare(view.controller.loads.length, 1, "a later input change has no effect")
        verify(!findChild(view, "portal-unavailable").visible)
    }

    function test_progress_line_follows_the_page_and_hides_on_errors() {
        const view = makeView()
        const bar = findChild(view, "portal-progress")
        verify(bar.visible, "right after a page starts")
        compare(bar.value, null, "indeterminate at 0")
        view.controller.host.pageProgress(40)
        verify(bar.visible)
        compare(bar.value, 0.4)
        view.controller.host.pageFinished()
        verify(!bar.visible, "gone at 100")

        view.controller.load("https://course.orvexdeck.example/2.html")
        verify(bar.visible)
        view.controller.host.pageFailed("net::ERR_CONNECTION_REFUSED")
        verify(!bar.visible, "no progress line over the error view")
        const unavailable = findChild(view, "portal-unavailable")
        verify(unavailable.visible)
        compare(findChild(unavailable, "portal-unavailable-message").text, "内嵌页面暂时无法加载")

        mouseClick(findChild(unavailable, "portal-reload"))
        compare(view.controller.reloads, 1)
        verify(!unavailable.visible, "reload clears the error")
        view.controller.host.pageFailed("")
        verify(unavailable.visible, "every reported error counts")
        view.controller.load("https://course.orvexdeck.example/3.html")
        verify(!unavailable.visible, "a new page clears the error")
    }

    function luminance(c) {
        const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The forum's page is dark in both brightnesses; the error view over it is ours and
    // must read in both.
    function test_the_unavailable_view_reads_in_light_and_dark() {
        for (const mode of [OrvexThemeController.Light, OrvexThemeController.Dark]) {
            OrvexThemeController.setMode(mode)
            const view = makeView({ background: "#161618" })
            view.controller.host.pageFailed("net::ERR_CONNECTION_REFUSED")
            const unavailable = findChild(view, "portal-unavailable")
            verify(unavailable.visible)
            compare(unavailable.color, OrvexTheme.palette.canvas)
            // Body text needs 4.5:1, the large glyph 3:1.
            for (const [name, least] of [["portal-unavailable-message", 4.5], ["portal-unavailable-glyph", 3]]) {
                const ratio = contrast(findChild(unavailable, name).color, unavailable.color)
                verify(ratio >= least, name + " against its panel in mode " + mode + ": " + ratio.toFixed(2))
            }
            view.destroy()
        }
        OrvexThemeController.setMode(OrvexThemeController.System)
    }

    function test_a_page_that_cannot_be_created_shows_the_unavailable_view_and_retries() {
        const view = makeView({ engineSource: Qt.resolvedUrl("NoSuchPortalEngine.qml") })
        verify(!view.controller)
        compare(readyPages.length, 0)
        const unavailable = findChild(view, "portal-unavailable")
        verify(unavailable.visible)
        compare(findChild(unavailable, "portal-unavailable-message").text, "内嵌页面暂时无法加载")

        view.engineSource = Qt.resolvedUrl("StandInPortalEngine.qml")
        mouseClick(findChild(unavailable, "portal-reload"))
        verify(view.controller, "reload without a controller sets up again")
        verify(!unavailable.visible)
        compare(view.controller.loads.length, 1)
    }

    function test_without_the_shared_graphics_context_the_platform_has_no_embedded_browser() {
        // This runner starts without the shared OpenGL context the engine renders through.
        const view = makeView({ engineSource: "" })
        verify(!view.controller)
        compare(readyPages.length, 0)
        const unavailable = findChild(view, "portal-unavailable")
        verify(unavailable.visible)
        compare(findChild(unavailable, "portal-unavailable-message").text, "当前系统暂不支持内嵌浏览")
    }

    function test_a_hidden_view_waits_for_its_first_show() {
        const view = makeView({ visible: false })
        verify(!view.controller)
        view.visible = true
        verify(view.controller)
        compare(readyPages.length, 1)
    }
}
