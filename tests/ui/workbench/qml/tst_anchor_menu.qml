import QtQuick
import QtTest
import OrvexDeck

// The anchor menu unfolds upwards out of its anchor and closes on an outside tap, on
// Escape and when an entry is chosen.
TestCase {
    id: testCase
    name: "OrvexAnchorMenu"
    when: windowShown

    property var ran: []

    Window {
        id: window
        width: 500
        height: 400
        visible: true

        Rectangle {
            id: screens
            anchors.fill: parent
            color: "steelblue"
        }

        OrvexAnchorMenu {
            id: menu
            x: 40
            y: 300
            anchorSize: 38
            backdrop: screens
            actions: [
                OrvexMenuAction { icon: 0xE1F3; label: "我的账号"; action: () => testCase.ran.push("account") },
                OrvexMenuAction { icon: 0xE10E; label: "退出登录"; selected: true; action: () => testCase.ran.push("out") },
                OrvexMenuAction { icon: 0xE10E; label: "无操作" }
            ]
            Rectangle { anchors.fill: parent; radius: 19; color: "orange" }
        }
    }

    function menuLayer() { return findChild(window.contentItem, "orvex-anchor-menu-layer") }

    function init() {
        ran = []
        OrvexPlatformSettings.disableAnimations = true
        window.requestActivate()
        tryVerify(() => window.active)
    }

    function cleanup() {
        menu.close()
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.highContrast = false
    }

    function test_opens_upwards_out_of_the_anchor() {
        mouseClick(menu)
        verify(menu.shown)
        compare(menu.progress, 1)
        const panel = findChild(menuLayer(), "orvex-anchor-menu-panel")
        compare(panel.width, 196)
        compare(panel.height, 3 * 34 + 12)
        compare(panel.x, 40)
        compare(panel.y + panel.height, 300 - 8)
        compare(panel.radius, 12)
        const checks = [0, 1, 2].map(i => findChild(findChild(menuLayer(), "orvex-anchor-menu-item-" + i), "orvex-anchor-menu-check").visible)
        compare(checks, [false, true, false], "only the selected entry shows the check mark")
    }

    function test_outside_tap_and_escape_close_it() {
        mouseClick(menu)
        verify(menuLayer().activeFocus, "the menu takes the keyboard focus")
        mouseClick(window.contentItem, 400, 50)
        verify(!menu.shown)
        compare(ran, [])

        mouseClick(menu)
        verify(menu.shown)
        keyClick(Qt.Key_Escape)
        verify(!menu.shown)

        mouseClick(menu)
        mouseClick(menu)
        verify(!menu.shown, "a tap on the anchor while open closes it")
    }

    function test_choosing_an_entry_closes_and_runs_it() {
        mouseClick(menu)
        mouseClick(findChild(menuLayer(), "orvex-anchor-menu-item-0"))
        compare(ran, ["account"])
        verify(!menu.shown)

        mouseClick(menu)
        mouseClick(findChild(menuLayer(), "orvex-anchor-menu-item-2"))
        verify(!menu.shown, "an entry without an action only closes the menu")
    }

    function test_animated_open_and_close() {
        OrvexPlatformSettings.disableAnimations = false
        mouseClick(menu)
        verify(menu.progress < 1)
        tryCompare(menu, "progress", 1)
        menu.close()
        verify(menu.shown, "shown until the close animation ends")
        tryVerify(() => !menu.shown)
        compare(menu.progress, 0)
    }

    function test_panel_blurs_the_screens_behind_it_while_glass_blur_is_on() {
        mouseClick(menu)
        const panel = findChild(menuLayer(), "orvex-anchor-menu-panel")
        const blur = findChild(menuLayer(), "orvex-anchor-menu-blur")
        verify(blur.active)
        compare(blur.source, screens)
        compare(blur.sigma, 18)
        compare([blur.x, blur.y, blur.width, blur.height, blur.cornerRadius],
                [panel.x, panel.y, panel.width, panel.height, panel.radius], "the blur takes the panel's rounded box")
        verify(panel.color.a < 1, "a translucent panel over the blur")
        menu.close()

        OrvexPlatformSettings.highContrast = true
        mouseClick(menu)
        const opaqueBlur = findChild(menuLayer(), "orvex-anchor-menu-blur")
        verify(!opaqueBlur.active, "no blur when opaque materials are preferred")
        compare(findChild(menuLayer(), "orvex-anchor-menu-panel").color.a, 1)
    }

    function test_blur_follows_the_unfolding_panel() {
        OrvexPlatformSettings.disableAnimations = false
        mouseClick(menu)
        const panel = findChild(menuLayer(), "orvex-anchor-menu-panel")
        const blur = findChild(menuLayer(), "orvex-anchor-menu-blur")
        tryVerify(() => menu.progress > 0.2 && menu.progress < 0.9)
        compare([blur.width, blur.height, blur.opacity], [panel.width, panel.height, panel.opacity])
        tryCompare(menu, "progress", 1)
        compare(blur.region.y + blur.region.height, 300 - 8 + 54, "three sigmas below the open panel")
        menu.close()
        tryVerify(() => !menu.shown)
    }
}
