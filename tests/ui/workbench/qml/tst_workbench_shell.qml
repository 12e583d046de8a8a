import QtQuick
import QtTest
import OrvexDeck

// The workbench frame with placeholder views handed in for the portals, the product
// card and the account chip.
TestCase {
    id: testCase
    name: "WorkbenchShell"
    when: windowShown

    property var selections: []
    property int communityContentBuilds: 0
    property int communitySidebarBuilds: 0
    property int resourceContentBuilds: 0
    property int disposals: 0
    property int backTaps: 0

    Window {
        id: window
        width: 1100
        height: 760
        visible: true
    }

    Component {
        id: fakeController
        QtObject {
            property int refreshCount: 0
            property bool disposed: false
            function refresh() { refreshCount++ }
            function dispose() {
                disposed = true
                testCase.disposals++
            }
        }
    }

    WorkbenchPortals {
        id: fakePortals
        communityController: fakeController
        resourceController: fakeController
        communityContent: Component {
            Rectangle {
                property var controller
                color: "teal"
                Component.onCompleted: testCase.communityContentBuilds++
            }
        }
        communitySidebar: Component {
            Rectangle {
                objectName: "fake-community-sidebar"
                property var controller
                color: "olive"
                Component.onCompleted: testCase.communitySidebarBuilds++
            }
        }
        resourceContent: Component {
            Rectangle {
                objectName: "fake-resource-content"
                property var controller
                color: "navy"
                Component.onCompleted: testCase.resourceContentBuilds++
            }
        }
        resourceSidebar: Component {
            Rectangle {
                property var controller
                color: "maroon"
            }
        }
    }

    Component {
        id: placeholderPage
        Rectangle {
            objectName: "placeholder-page"
            color: "transparent"
        }
    }

    Component {
        id: fakeCardSurface
        Rectangle {
            objectName: "fake-card-surface"
            property string title
            property bool emphasized
            implicitHeight: 120
            color: "gray"
        }
    }

    Component {
        id: fakeChip
        Rectangle {
            objectName: "fake-account-chip"
            property var authApi
            property var authToken
            property string displayName
            property string email
            implicitHeight: 38
        }
    }

    Component {
        id: shellComponent
        WorkbenchShell {
            anchors.fill: parent
            portals: fakePortals
            entries: [
                { label: "概览", icon: 0xE0D3, key: "nav-overview" },
                { label: "远程连接", icon: 0xE18F, key: "nav-remote" },
                { label: "代码", icon: 0xE09E, key: "nav-code" },
            ]
            selectedIndex: 0
            onSelect: index => testCase.selections.push(index)
            content: placeholderPage
            contentKey: "overview"
            accountName: "离线模式"
            accountDetail: "未登录"
            productCardSurface: fakeCardSurface
            accountChip: fakeChip
        }
    }

    function init() {
        selections = []
        communityContentBuilds = 0
        communitySidebarBuilds = 0
        resourceContentBuilds = 0
        disposals = 0
        backTaps = 0
        OrvexPlatformSettings.disableAnimations = true
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
    }

    function makeShell(properties) {
        const shell = createTemporaryObject(shellComponent, window.contentItem, properties || {})
        verify(shell)
        waitForRendering(shell)
        return shell
    }

    function tab(shell, name) { return findChild(shell, "orvexdeck-tab-" + name) }

    function test_primary_tabs_switch_with_the_sliding_pill() {
        OrvexPlatformSettings.disableAnimations = false
        const shell = makeShell()
        const tabs = findChild(shell, "orvexdeck-primary-tabs")
        const pill = findChild(shell, "orvexdeck-primary-tabs-pill")
        const tabWidth = (tabs.width - 6 - 6) / 3
        compare(shell.primaryTab, OrvexDeckPrimaryTab.Products)
        compare(pill.x, 3)
        compare(pill.width, tabWidth)

        mouseClick(tab(shell, "resources"))
        compare(shell.primaryTab, OrvexDeckPrimaryTab.Resources)
        verify(tab(shell, "resources").selected)
        verify(!tab(shell, "products").selected)
        verify(pill.x < 3 + 2 * (tabWidth + 3), "the pill slides rather than jumps")
        tryCompare(pill, "x", 3 + 2 * (tabWidth + 3))

        mouseClick(tab(shell, "community"))
        compare(shell.primaryTab, OrvexDeckPrimaryTab.Community)
        tryCompare(pill, "x", 3 + tabWidth + 3)
        compare(tab(shell, "community").Accessible.name, "社区")
    }

    function test_portal_views_are_built_on_the_first_visit_and_resources_refresh_on_every_switch() {
        const shell = makeShell()
        const resources = shell.resourcePortal
        verify(resources)
        verify(shell.communityPortal)
        compare(resources.refreshCount, 0, "creating the shell loads nothing")
        compare(communityContentBuilds, 0)
        compare(communitySidebarBuilds, 0)
        compare(resourceContentBuilds, 0)
        verify(!findChild(shell, "fake-community-sidebar"))

        mouseClick(tab(shell, "community"))
        tryCompare(testCase, "communityContentBuilds", 1)
        compare(communitySidebarBuilds, 1)
        compare(resourceContentBuilds, 0)
        compare(resources.refreshCount, 0)

        mouseClick(tab(shell, "resources"))
        compare(resources.refreshCount, 1)
        tryCompare(testCase, "resourceContentBuilds", 1)
        const content = findChild(shell, "fake-resource-content")
        verify(content)
        compare(content.controller, resources, "the views are given the shell's controller")

        mouseClick(tab(shell, "resources"))
        compare(resources.refreshCount, 1, "the selected tab again changes nothing")

        mouseClick(tab(shell, "products"))
        mouseClick(tab(shell, "resources"))
        compare(resources.refreshCount, 2, "every switch to resources refreshes")

        mouseClick(tab(shell, "products"))
        const sidebar = findChild(shell, "fake-community-sidebar")
        verify(sidebar, "a portal sidebar stays built")
        verify(!sidebar.parent.parent.visible, "but is hidden while another tab is selected")
        compare(communitySidebarBuilds, 1)
        tryVerify(() => findChild(shell, "placeholder-page") !== null, 1000, "the products page is built again")
    }

    function test_portal_controllers_are_disposed_with_the_shell() {
        const shell = shellComponent.createObject(window.contentItem)
        verify(shell.communityPortal && shell.resourcePortal)
        compare(disposals, 0)
        shell.destroy()
        tryCompare(testCase, "disposals", 2)
    }

    function test_navigation_list_selects_entries() {
        const shell = makeShell()
        const list = findChild(shell, "product-navigation")
        verify(list)
        compare(list.count, 3)
        const remote = findChild(shell, "nav-remote")
        verify(remote)
        verify(findChild(shell, "nav-overview").selected)
        verify(!remote.selected)
        mouseClick(remote)
        compare(selections, [1])
        verify(!remote.selected, "the shell shows only what its owner selects")
        shell.selectedIndex = 1
        verify(remote.selected)
        verify(!findChild(shell, "nav-overview").selected)
        compare(remote.Accessible.name, "远程连接")
    }

    function test_back_slot_follows_the_reveal_data() {
        return [
            { tag: "no back, no reveal", onBack: false, reveal: null, width: 0, button: false },
            { tag: "back, no reveal", onBack: true, reveal: null, width: 39, button: true },
            { tag: "back half revealed", onBack: true, reveal: 0.5, width: 19.5, button: true },
            { tag: "reveal clamped", onBack: true, reveal: 3, width: 39, button: true },
            { tag: "reveal without back", onBack: false, reveal: 1, width: 39, button: false },
        ]
    }
    function test_back_slot_follows_the_reveal(data) {
        const shell = makeShell({ onBack: data.onBack ? () => testCase.backTaps++ : null, backReveal: data.reveal })
        const slot = findChild(shell, "workbench-back-slot")
        compare(slot.width, data.width)
        compare(findChild(shell, "workbench-logo").x, data.width)
        const button = findChild(shell, "workbench-back-button")
        compare(button.visible, data.button)
        if (data.button) {
            compare(button.width, 32)
            compare(button.opacity, Math.min(1, data.reveal === null ? 1 : data.reveal))
            mouseClick(button)
            compare(backTaps, 1)
        }
    }

    // The window's own buttons sit just above the back button: its tooltip opens below it.
    function test_back_tooltip_opens_below_the_button() {
        const shell = makeShell({ onBack: () => testCase.backTaps++, backReveal: 1 })
        const button = findChild(shell, "workbench-back-button")
        const tip = findChild(button, "orvex-icon-button-tooltip")
        verify(tip)
        mouseMove(button, button.width / 2, button.height / 2)
        tryVerify(() => tip.visible && tip.opened, 3000)
        compare(tip.text, "返回")
        const top = tip.contentItem.mapToItem(button, 0, 0).y
        verify(top >= button.height, "the tooltip starts " + top + " below the button's top")
        mouseMove(shell, shell.width - 5, shell.height - 5)
    }

    function test_product_card_area_collapses_without_product_or_off_the_products_tab() {
        const shell = makeShell({ product: { identifier: "DOVREL_PRO", displayName: "Dovrel", imageAsset: "", imageFit: 0 } })
        const area = findChild(shell, "workbench-product-card-area")
        compare(area.height, 16 + 120)
        const card = findChild(shell, "jetson-sidebar-product-card")
        verify(card)
        compare(findChild(shell, "fake-card-surface").title, "Dovrel")
        verify(!card.interactive, "no tap callback: not pressable")

        mouseClick(tab(shell, "community"))
        compare(area.height, 0)
        mouseClick(tab(shell, "products"))
        compare(area.height, 136)
        shell.product = null
        compare(area.height, 0)

        shell.product = { displayName: "Brevian", imageAsset: "", imageFit: 0, cardKey: "embedded-sidebar-product-uno" }
        verify(findChild(shell, "embedded-sidebar-product-uno"), "a presentation's own card key names the card")
    }

    function test_footer_shows_the_chip_only_with_a_token() {
        const api = Qt.createQmlObject("import QtQml; QtObject {}", testCase)
        const shell = makeShell({ authApi: api, authToken: null, accountName: "alice" })
        const name = findChild(shell, "workbench-account-name")
        verify(name.visible)
        compare(name.text, "alice")
        verify(!findChild(shell, "fake-account-chip"))

        shell.authToken = "token-1"
        const chip = findChild(shell, "fake-account-chip")
        verify(chip)
        compare(chip.authToken, "token-1")
        compare(chip.authApi, api)
        compare(chip.displayName, "alice")
        verify(!name.visible)
        api.destroy()
    }

    function test_signed_out_the_footer_says_so_and_its_avatar_leads_to_sign_in() {
        let signIns = 0
        const shell = makeShell({ authToken: null })
        compare(findChild(shell, "workbench-account-name").text, "离线模式")
        const detail = findChild(shell, "workbench-account-detail")
        verify(detail.visible)
        compare(detail.text, "未登录")
        verify(!findChild(shell, "workbench-account-avatar").visible, "no sign-in offered: no avatar to tap")
        compare(findChild(shell, "workbench-account-sign-in").interactive, false)

        shell.onSignIn = () => ++signIns
        const target = findChild(shell, "workbench-account-sign-in")
        verify(findChild(shell, "workbench-account-avatar").visible)
        compare(target.semanticLabel, "登录")
        mouseClick(target)
        compare(signIns, 1)

        shell.authApi = Qt.createQmlObject("import QtQml; QtObject {}", testCase)
        shell.authToken = "token-1"
        verify(findChild(shell, "fake-account-chip"), "signed in: the chip")
        verify(!target.visible)
    }

    function test_theme_menu_marks_the_current_mode_and_applies_a_choice() {
        OrvexThemeController.setMode(OrvexThemeController.Light)
        const shell = makeShell()
        const button = findChild(shell, "sidebar-theme-toggle")
        compare(button.tooltip, "主题:浅色")
        mouseClick(button)
        const layer = findChild(window.contentItem, "orvex-anchor-menu-layer")
        verify(layer, "the menu opens")
        const checks = []
        for (let i = 0; i < 3; ++i)
            checks.push(findChild(layer, "orvex-anchor-menu-item-" + i).selected)
        compare(checks, [false, true, false], "exactly the current mode is marked")

        mouseClick(findChild(layer, "orvex-anchor-menu-item-0"))
        compare(OrvexThemeController.mode, OrvexThemeController.Dark)
        tryVerify(() => findChild(window.contentItem, "orvex-anchor-menu-layer") === null, 1000, "choosing closes the menu")
        compare(button.tooltip, "主题:深色")
        OrvexThemeController.setMode(OrvexThemeController.System)
    }

    function test_content_switches_with_the_selected_page() {
        const shell = makeShell()
        const switcher = findChild(shell, "workbench-content-fade")
        verify(switcher, "the page area's fade stack")
        const first = findChild(shell, "placeholder-page")
        verify(first)
        shell.selectedIndex = 2
        shell.contentKey = "code"
        tryVerify(() => findChild(shell, "placeholder-page") !== first, 1000, "a new page for a new key")
    }
}
