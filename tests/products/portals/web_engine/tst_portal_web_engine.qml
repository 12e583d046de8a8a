import QtQuick
import QtTest
import OrvexDeck
import PortalTestSupport

// The embedded browser on the real engine against the loopback course and documents
// sites: upgrade, external opens, refused local handlers, new windows, progress line,
// error view and reload, the course sign-in return and a failing page script.
TestCase {
    id: testCase
    name: "PortalWebEngine"
    when: windowShown

    readonly property string site: "https://127.0.0.1:" + PortalTestRecorder.port

    Window {
        id: window
        width: 900
        height: 700
        visible: true
    }

    Component {
        id: viewComponent
        EmbeddedPortalWebView {
            property var navigated: []
            anchors.fill: parent
            allowedHosts: ["127.0.0.1", "127.0.0.2"]
            onNavigated: address => { navigated = navigated.concat([address]) }
        }
    }

    function makeView(properties) {
        const view = createTemporaryObject(viewComponent, window.contentItem, properties)
        verify(view)
        tryVerify(() => view.controller !== null, 10000, "the engine page exists")
        return view
    }

    function run(view, script) {
        let done = false
        let value
        view.controller.runJavaScript(script, result => { value = result; done = true })
        tryVerify(() => done, 10000)
        return value
    }

    function waitForTitle(view, title) {
        tryCompare(view.controller, "title", title, 15000)
        tryCompare(view, "progress", 100, 15000)
    }

    // A real click: the engine hands external schemes over only on a user gesture.
    function clickLink(view, id) {
        const point = run(view, "(function () { var b = document.getElementById('" + id
                                + "').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()")
        mouseClick(view.controller, point[0], point[1])
    }

    function test_confined_browsing() {
        const view = makeView({ initialUri: "http://127.0.0.1:" + PortalTestRecorder.port + "/index.html",
                                pageScript: "throw new Error('the page script fails')" })
        waitForTitle(view, "index")
        compare(String(view.controller.url), site + "/index.html", "an allowed host is loaded over https, same port")
        verify(!view.showsProgress, "the progress line goes at 100; a failing page script is ignored")
        compare(view.error, "")
        tryVerify(() => PortalTestRecorder.requests.indexOf("/framed.html") >= 0, 10000,
                  "a sub-frame of a foreign host loads inside the page")
        compare(PortalTestRecorder.opens, [], "and is not handed to the system")

        run(view, "document.getElementById('plain').click()")
        waitForTitle(view, "two")
        compare(String(view.controller.url), site + "/two.html")

        view.controller.load(site + "/index.html")
        waitForTitle(view, "index")
        clickLink(view, "foreign")
        tryCompare(PortalTestRecorder.opens, "length", 1, 5000)
        compare(PortalTestRecorder.opens[0], "https://localhost:" + PortalTestRecorder.port + "/elsewhere.html")
        clickLink(view, "mail")
        tryCompare(PortalTestRecorder.opens, "length", 2, 5000)
        compare(PortalTestRecorder.opens[1], "mailto:someone@orvexdeck.example")
        clickLink(view, "custom")
        clickLink(view, "file")
        clickLink(view, "mail")
        // The third mail open shows both local-handler links have been dealt with.
        tryCompare(PortalTestRecorder.opens, "length", 3, 5000)
        compare(PortalTestRecorder.opens[2], "mailto:someone@orvexdeck.example")
        compare(PortalTestRecorder.handedOver, [], "the engine handed nothing to the system itself")
        compare(view.controller.title, "index", "the view stays on its page")

        clickLink(view, "blank")
        waitForTitle(view, "three")
        view.controller.load(site + "/index.html")
        waitForTitle(view, "index")
        run(view, "window.open('/two.html', '_blank')")
        waitForTitle(view, "two")

        // A page that cannot load: the error view, and a reload that tries again.
        view.controller.load("https://127.0.0.1:" + (PortalTestRecorder.port === 65535 ? 1 : PortalTestRecorder.port + 1) + "/none.html")
        tryVerify(() => view.error !== "", 15000)
        verify(findChild(view, "portal-unavailable").visible)
        verify(!view.showsProgress)
        view._retry()
        compare(view.error, "")
        tryVerify(() => view.error !== "", 15000, "the reload failed again")
    }

    function test_pages_see_the_cookies_the_sign_in_priming_stores() {
        PortalTestRecorder.plantSessionCookie(site + "/")
        const view = makeView({ initialUri: site + "/two.html" })
        waitForTitle(view, "two")
        verify(run(view, "document.cookie").indexOf("orvex_portal_session=primed") >= 0,
               "the view's default profile is the primer's store")
    }

    Component {
        id: resourceScene
        Rectangle {
            readonly property alias controller: resources
            anchors.fill: parent
            color: OrvexTheme.dark ? "#1c1c1e" : "#f5f5f7"
            ResourcePortalController { id: resources }
            ResourcePortalSidebar { x: 16; y: 16; width: 220; height: parent.height - 32; controller: resources }
            ResourcePortalContent { x: 252; width: parent.width - 252; height: parent.height; controller: resources }
        }
    }

    Component {
        id: communityScene
        Rectangle {
            readonly property alias controller: community
            anchors.fill: parent
            color: OrvexTheme.dark ? "#1c1c1e" : "#f5f5f7"
            CommunityPortalController { id: community }
            CommunityPortalSidebar { x: 16; y: 16; width: 220; height: parent.height - 32; controller: community }
            CommunityPortalContent { x: 252; width: parent.width - 252; height: parent.height; controller: community }
        }
    }

    function shoot(name) {
        wait(300)
        const image = grabImage(window.contentItem)
        image.save(PortalTestRecorder.screenshotDir + "/" + name + ".png")
    }

    function test_screenshots_light_and_dark() {
        for (const mode of ["light", "dark"]) {
            OrvexThemeController.setMode(mode === "dark" ? OrvexThemeController.Dark : OrvexThemeController.Light)
            tryVerify(() => OrvexTheme.dark === (mode === "dark"), 5000)

            const resources = createTemporaryObject(resourceScene, window.contentItem)
            resources.controller.refresh()
            tryVerify(() => resources.controller.hasCatalogs && !resources.controller.loading, 15000, "the catalogue loads")
            compare(resources.controller.selectedCatalog.productCount, 5)
            shoot("portal-catalog-" + mode)
            resources.controller.openProductAt(0, 0)
            tryVerify(() => {
                const browser = findChild(resources, "resource-course-browser")
                return browser !== null && browser.controller !== null && browser.controller.title === "course page"
                       && browser.progress === 100
            }, 15000, "the course page loads")
            shoot("portal-course-page-" + mode)
            resources.destroy()

            const community = createTemporaryObject(communityScene, window.contentItem)
            const forum = () => findChild(community, "community-portal-browser")
            tryVerify(() => forum() !== null && forum().controller !== null && forum().progress === 100
                            && forum().controller.title === "forum", 15000, "the forum loads")
            shoot("portal-community-" + mode)
            community.destroy()

            const dead = makeView({ initialUri: "https://127.0.0.1:" + (PortalTestRecorder.port === 65535 ? 1 : PortalTestRecorder.port + 1) + "/" })
            tryVerify(() => dead.error !== "", 15000)
            shoot("portal-unavailable-" + mode)
            dead.destroy()
        }
        OrvexThemeController.setMode(OrvexThemeController.System)
    }

    function test_course_sign_in_return() {
        const view = makeView({ initialUri: site + "/two.html" })
        waitForTitle(view, "two")
        const courseHomeVisits = PortalTestRecorder.requests.filter(path => path === "/course.html").length
        const target = "https://127.0.0.2:" + PortalTestRecorder.port + "/book/1?part=2"
        view.controller.load("https://127.0.0.2:" + PortalTestRecorder.port + "/access.php?return=" + encodeURIComponent(target))
        waitForTitle(view, "login")
        const url = String(view.controller.url)
        compare(url.split("?")[0], site + "/login.html")
        compare(decodeURIComponent(url.split("?ref=")[1]), target)
        compare(PortalTestRecorder.requests.filter(path => path === "/course.html").length, courseHomeVisits,
                "the course home itself was never shown")
    }
}
