import QtQuick
import QtTest
import OrvexDeck

// The account chip: initial and name, the menu unfolding upwards out of the avatar,
// "我的账号" opening the account window and "退出登录" calling the sign-out.
TestCase {
    id: testCase
    name: "AccountChip"
    when: windowShown

    property int signOuts: 0

    Window {
        id: window
        width: 900
        height: 640
        visible: true

        // What lies behind the modal layer, for the account window's glass column.
        Rectangle {
            id: scenery
            anchors.fill: parent
            color: "#3060a0"
        }
        AccountChip {
            id: chip
            x: 30
            y: 580
            width: 220
            height: 38
            authToken: "tok-123"
            email: ""
            displayName: "  alice "
            onSignOut: () => testCase.signOuts++
        }
        Item {
            id: modalLayer
            anchors.fill: parent
            z: 10
        }
    }

    function menuLayer() { return findChild(window.contentItem, "orvex-anchor-menu-layer") }

    function init() {
        signOuts = 0
        OrvexPlatformSettings.disableAnimations = true
        OrvexModalHost.overlay = modalLayer
        window.requestActivate()
        tryVerify(() => window.active)
    }

    function cleanup() {
        chip.menu.close()
        while (OrvexModalHost.count > 0)
            OrvexModalHost.topRoute.close()
        tryCompare(OrvexModalHost, "count", 0)
        // A closed window goes in two event turns (the window, then the pages its page
        // stack let go): both pass before the theme changes under them.
        wait(0)
        wait(0)
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.highContrast = false
        OrvexModalHost.backdrop = null
    }

    function test_name_initial_and_cache_key() {
        compare(chip.controller.initial, "A")
        compare(chip.controller.cacheKey, "tok-123", "an empty e-mail makes the token the key")
        compare(findChild(chip, "account-chip-name").text, "  alice ")
        chip.controller.usernameReplaced("grace")
        compare(findChild(chip, "account-chip-name").text, "grace")
        chip.displayName = "someone else"
        compare(findChild(chip, "account-chip-name").text, "grace", "a rename outlives new inputs")
        chip.displayName = "  alice "
    }

    function test_menu_opens_upwards_with_two_entries() {
        mouseClick(findChild(chip, "account-chip-avatar"))
        const panel = findChild(menuLayer(), "orvex-anchor-menu-panel")
        verify(panel)
        compare(panel.height, 80)
        compare(panel.y + panel.height, 580 - 8)
        compare(findChild(menuLayer(), "orvex-anchor-menu-item-0").semanticLabel, "我的账号")
        compare(findChild(menuLayer(), "orvex-anchor-menu-item-1").semanticLabel, "退出登录")
        keyClick(Qt.Key_Escape)
        tryVerify(() => menuLayer() === null)
    }

    function test_my_account_opens_the_account_window() {
        mouseClick(findChild(chip, "account-chip-avatar"))
        mouseClick(findChild(menuLayer(), "orvex-anchor-menu-item-0"))
        tryVerify(() => menuLayer() === null, 2000, "choosing closes the menu")
        tryCompare(OrvexModalHost, "count", 1)
        const accountWindow = findChild(modalLayer, "account-window")
        verify(accountWindow)
        compare(accountWindow.account.shownName, "  alice ")
        compare(accountWindow.account.initial, "A")
        compare(findChild(accountWindow, "profile-edit-bio").visible, false, "no bio editing before the user loads")
        mouseClick(findChild(accountWindow, "account-window-close"))
        tryCompare(OrvexModalHost, "count", 0)
        compare(signOuts, 0)
    }

    function test_the_menu_column_is_glass_over_what_lies_behind_data() {
        return [
            { tag: "glass blur", highContrast: false, blurred: true },
            { tag: "opaque materials preferred", highContrast: true, blurred: false },
        ]
    }
    function test_the_menu_column_is_glass_over_what_lies_behind(data) {
        OrvexPlatformSettings.highContrast = data.highContrast
        OrvexModalHost.backdrop = scenery
        chip.openAccount()
        tryCompare(OrvexModalHost, "count", 1)
        const accountWindow = findChild(modalLayer, "account-window")
        const blur = findChild(accountWindow, "account-menu-blur")
        const fill = findChild(accountWindow, "account-menu-fill")
        compare(blur.visible && blur.active, data.blurred)
        fuzzyCompare(fill.color.a, data.highContrast ? 1 : (OrvexTheme.dark ? 0.72 : 0.92), 0.01)
        if (data.blurred) {
            compare(blur.sigma, 22)
            // Once the window stands still the blur reads the scenery right behind the card.
            const card = findChild(accountWindow, "account-window-card")
            tryVerify(() => {
                const expected = card.mapToItem(scenery, 0, 0)
                return Math.abs(blur.originInSource.x - expected.x) < 0.5
                    && Math.abs(blur.originInSource.y - expected.y) < 0.5
            })
        }
    }

    function test_sign_out_entry_calls_the_sign_out() {
        mouseClick(findChild(chip, "account-chip-avatar"))
        mouseClick(findChild(menuLayer(), "orvex-anchor-menu-item-1"))
        compare(signOuts, 1)
        tryVerify(() => menuLayer() === null)
    }

    function test_account_window_sign_out_closes_first() {
        chip.openAccount()
        tryCompare(OrvexModalHost, "count", 1)
        const accountWindow = findChild(modalLayer, "account-window")
        mouseClick(findChild(accountWindow, "account-tile-about"))
        tryVerify(() => findChild(accountWindow, "about-app-version") !== null
                  && findChild(accountWindow, "about-app-version").visible)
        verify(findChild(accountWindow, "about-app-version").text.startsWith("版本 "))
        mouseClick(findChild(accountWindow, "account-tile-sign-out"))
        compare(signOuts, 1)
        tryCompare(OrvexModalHost, "count", 0)
    }
}
