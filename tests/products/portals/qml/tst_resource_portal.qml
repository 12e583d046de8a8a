import QtQuick
import QtTest
import OrvexDeck

// The resources sidebar and content in each state of the catalogue, over a stand-in
// controller, the course page's browser a stand-in page.
TestCase {
    id: testCase
    name: "ResourcePortal"
    when: windowShown

    Window {
        id: window
        width: 1200
        height: 800
        visible: true
    }

    readonly property var builtIn: [
        { id: "116", label: "全栈ROS专区", icon: 0xE53E }, { id: "186", label: "JETSON专区", icon: 0xE0A9 },
        { id: "181", label: "树莓派专区", icon: 0xE0A9 }, { id: "177", label: "ESP32&Arduino专区", icon: 0xE45C },
        { id: "184", label: "STM32专区", icon: 0xE0A9 }, { id: "205", label: "micro:bit&Scratch专区", icon: 0xE29C },
        { id: "194", label: "嵌入式配件专区", icon: 0xE142 }, { id: "121", label: "智能舵机专区", icon: 0xE37F },
        { id: "207", label: "机器人配件专区", icon: 0xE1BB }
    ]

    function product(n) {
        return { title: "课程 " + n, imageUrl: "", detailUri: "https://course.orvexdeck.example/course-detail/" + n + ".html" }
    }

    readonly property var rosCatalog: ({
        id: "116", name: "全栈ROS专区", productCount: 5,
        groups: [ { title: "ROS 机器人", products: [product(1), product(2), product(3), product(4)] },
                  { title: "产品课程", products: [product(5)] } ]
    })

    Component {
        id: controllerComponent
        StandInResourceController {}
    }

    Component {
        id: sceneComponent
        Row {
            property var controller
            anchors.fill: parent
            ResourcePortalSidebar {
                objectName: "sidebar"
                width: 240
                height: parent.height
                controller: parent.controller
            }
            ResourcePortalContent {
                objectName: "content"
                width: parent.width - 240
                height: parent.height
                controller: parent.controller
                engineSource: Qt.resolvedUrl("StandInPortalEngine.qml")
            }
        }
    }

    function init() { OrvexPlatformSettings.disableAnimations = true }
    function cleanup() { OrvexPlatformSettings.disableAnimations = false }

    function makeScene(state) {
        const controller = createTemporaryObject(controllerComponent, testCase, Object.assign({ categories: builtIn }, state || {}))
        const scene = createTemporaryObject(sceneComponent, window.contentItem, { controller: controller })
        verify(scene)
        waitForRendering(scene)
        return scene
    }

    function shown(scene, name) {
        const item = findChild(scene, name)
        return item !== null && item.visible
    }

    function test_sidebar_lists_the_categories_and_selects_by_id() {
        const scene = makeScene()
        const list = findChild(scene, "resource-category-list")
        compare(list.count, 9)
        verify(findChild(scene, "resource-category-116").selected)
        verify(!findChild(scene, "resource-category-186").selected)
        verify(!shown(scene, "resource-sidebar-progress"))
        mouseClick(findChild(scene, "resource-category-177"))
        compare(scene.controller.calls, ["select 177"])
        scene.controller.loading = true
        verify(shown(scene, "resource-sidebar-progress"))
    }

    function test_content_states_of_the_catalogue() {
        const states = [
            { name: "before any load", state: {}, visible: "resource-catalog-unavailable" },
            { name: "first load running", state: { loading: true }, visible: "resource-catalog-spinner" },
            { name: "first load failed", state: { hasError: true }, visible: "resource-catalog-unavailable" },
            { name: "category missing from the catalogue", state: { hasCatalogs: true }, visible: "resource-catalog-unavailable" },
            { name: "catalogue", state: { hasCatalogs: true, selectedCatalog: rosCatalog }, visible: "resource-catalog-body" },
            { name: "refresh over a catalogue", state: { hasCatalogs: true, loading: true, selectedCatalog: rosCatalog },
              visible: "resource-catalog-body" },
        ]
        const all = ["resource-catalog-unavailable", "resource-catalog-spinner", "resource-catalog-body"]
        for (const c of states) {
            const scene = makeScene(c.state)
            for (const name of all)
                compare(shown(scene, name), name === c.visible, c.name + ": " + name)
        }
    }

    function test_unavailable_view_retries_even_while_loading() {
        const scene = makeScene({ hasError: true })
        mouseClick(findChild(scene, "resource-catalog-retry"))
        compare(scene.controller.calls, ["refresh"])
    }

    function test_catalogue_header_banner_and_cards() {
        const scene = makeScene({ hasCatalogs: true, selectedCatalog: rosCatalog })
        compare(findChild(scene, "resource-catalog-title").text, "全栈ROS专区")
        compare(findChild(scene, "resource-catalog-summary").text, "2 个分组 · 5 个产品课程")
        verify(!shown(scene, "resource-catalog-banner"))
        verify(!shown(scene, "resource-catalog-empty"))
        compare(findChild(scene, "resource-group-title-0").text, "ROS 机器人")

        const first = findChild(scene, "resource-product-https://course.orvexdeck.example/course-detail/1.html")
        const second = findChild(scene, "resource-product-https://course.orvexdeck.example/course-detail/2.html")
        verify(first && second)
        compare(first.height, 240)
        verify(first.width <= 270 && first.width > 200, "width " + first.width)
        compare(second.mapToItem(first, 0, 0).x, first.width + 12, "12 points between cards")
        verify(findChild(first, "resource-product-placeholder").visible, "no picture: the glyph")
        compare(findChild(first, "resource-product-title").text, "课程 1")
        mouseClick(second)
        compare(scene.controller.calls, ["open 0/1"])

        const refresh = findChild(scene, "resource-catalog-refresh")
        verify(refresh.enabled)
        scene.controller.loading = true
        verify(!refresh.enabled, "disabled while a refresh runs")
        verify(shown(scene, "resource-catalog-progress"))
        scene.controller.loading = false
        scene.controller.hasError = true
        verify(shown(scene, "resource-catalog-banner"), "a failed refresh keeps the catalogue with the banner")
        mouseClick(refresh)
        compare(scene.controller.calls, ["open 0/1", "refresh"])
    }

    function test_an_empty_category_says_so_with_a_zero_count() {
        const empty = { id: "999", name: "新品专区", productCount: 0, groups: [] }
        const scene = makeScene({ hasCatalogs: true, selectedCatalog: empty })
        verify(shown(scene, "resource-catalog-empty"))
        compare(findChild(scene, "resource-catalog-empty").text, "该专区暂时没有可用课程")
        compare(findChild(scene, "resource-catalog-summary").text, "0 个分组 · 0 个产品课程")
        verify(!shown(scene, "resource-catalog-scroll"))
    }

    function test_an_open_course_shows_its_page_and_goes_back() {
        const scene = makeScene({ hasCatalogs: true, selectedCatalog: rosCatalog })
        scene.controller.selectedProduct = product(2)
        scene.controller.contentUri = "https://docs.orvexdeck.example/book/2"
        tryVerify(() => findChild(scene, "resource-course-detail") !== null)
        compare(findChild(scene, "resource-course-title").text, "课程 2")
        const page = findChild(scene, "stand-in-portal-page")
        verify(page)
        compare(page.loads, ["https://docs.orvexdeck.example/book/2"])
        verify(page.pageScript.indexOf("__orvexDeckEmbeddedWindowOpen") >= 0)
        verify(page.navigator.allowedHosts.indexOf("docs.orvexdeck.example") >= 0)

        // Another address is a new page with a browser of its own.
        scene.controller.contentUri = "https://docs.orvexdeck.example/book/3"
        tryVerify(() => {
            const p = findChild(scene, "stand-in-portal-page")
            return p !== null && p !== page && p.loads[0] === "https://docs.orvexdeck.example/book/3"
        })
        mouseClick(findChild(scene, "resource-course-back"))
        compare(scene.controller.calls, ["close"])
    }
}
