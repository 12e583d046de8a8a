import QtQuick
import QtTest
import OrvexDeck

// Menus over a real window: placement, choosing with the pointer and the keyboard,
// dismissal, and the three controls that open them.
TestCase {
    id: testCase
    name: "OrvexMenus"
    when: windowShown

    property var reported: []
    property var openChanges: []
    property int clicksBeneath: 0
    property var selectValue: "b"

    readonly property var letters: [
        { value: "a", label: "甲" },
        { value: "b", label: "乙", selected: true },
        { value: "c", label: "丙", icon: 0xE1B2 },
    ]

    Window {
        id: window
        width: 640
        height: 480
        visible: true

        MouseArea {
            anchors.fill: parent
            onClicked: testCase.clicksBeneath++
        }
        Column {
            x: 20
            y: 20
            spacing: 12
            Rectangle { id: focusHolder; width: 40; height: 20; activeFocusOnTab: true }
            OrvexSelect {
                id: select
                width: 200
                label: "固件版本"
                value: testCase.selectValue
                entries: testCase.letters
                onChanged: value => testCase.reported.push(value)
            }
            OrvexMenuButton {
                id: menuButton
                icon: 0xE0F9
                tooltip: "更多"
                entries: testCase.letters
                onSelected: value => testCase.reported.push(value)
                onOpenChanged: open => testCase.openChanges.push(open)
            }
            OrvexCompactMenuButton {
                id: compact
                label: "模型甲"
                entries: testCase.letters
                onSelected: value => testCase.reported.push(value)
                onOpenChanged: open => testCase.openChanges.push(open)
            }
        }
        Item {
            id: layer
            anchors.fill: parent
        }
    }

    Component {
        id: temporaryMenuButton
        OrvexMenuButton {
            icon: 0xE0F9
            tooltip: "临时"
            entries: testCase.letters
        }
    }
    Component {
        id: selectComponent
        OrvexSelect { width: 200 }
    }

    function init() {
        reported = []
        openChanges = []
        clicksBeneath = 0
        selectValue = "b"
        OrvexPlatformSettings.disableAnimations = false
        OrvexModalHost.overlay = layer
        window.requestActivate()
        tryVerify(() => window.active)
        focusHolder.forceActiveFocus()
        keyClick(Qt.Key_Shift)
    }

    function cleanup() {
        while (OrvexModalHost.topRoute) {
            OrvexModalHost.topRoute.close()
            OrvexModalHost.topRoute.finish()
        }
        OrvexModalHost.overlay = null
        OrvexPlatformSettings.disableAnimations = false
    }

    function openSurface() {
        tryVerify(() => OrvexModalHost.topRoute && OrvexModalHost.topRoute.status === OrvexRouteStatus.Completed)
        const surface = findChild(OrvexModalHost.topView, "orvex-menu-surface")
        verify(surface)
        tryVerify(() => surface.rowItems().length === 3)
        return surface
    }

    function waitClosed() {
        tryCompare(OrvexModalHost, "count", 0)
    }

    function test_selectReportsTheChosenValueAlsoWhenItIsAlreadyCurrent() {
        compare(findChild(select, "orvex-select-text").text, "乙")
        mouseClick(select)
        verify(select.open)
        const surface = openSurface()
        compare(surface.width, 200, "the menu is as wide as the select")
        mouseClick(surface.rowItems()[1])
        waitClosed()
        compare(reported, ["b"])
        verify(!select.open)
        compare(selectValue, "b", "the select never changes its value itself")

        mouseClick(select)
        mouseClick(openSurface().rowItems()[0])
        waitClosed()
        compare(reported, ["b", "a"])
    }

    function test_selectWithoutAMatchShowsItsPlaceholderDimmed() {
        const s = createTemporaryObject(selectComponent, window.contentItem,
            { value: "z", entries: letters, placeholder: "请选择", onChanged: v => {} })
        const text = findChild(s, "orvex-select-text")
        compare(text.text, "请选择")
        compare(text.color, OrvexTheme.palette.textTertiary)
    }

    function test_selectWithoutCallbackIsInert() {
        const s = createTemporaryObject(selectComponent, window.contentItem,
            { value: "a", entries: letters, label: "端口" })
        verify(!s.enabled)
        compare(findChild(s, "orvex-select-caption").color, OrvexTheme.palette.textTertiary)
        mouseClick(s)
        compare(OrvexModalHost.count, 0)
        s.forceActiveFocus()
        verify(!s.activeFocus, "it takes no focus")
    }

    function test_menuOpensBelowOrAboveItsAnchor_data() {
        return [
            { tag: "room below", anchor: Qt.rect(100, 100, 40, 30), above: false, top: 135 },
            { tag: "near the bottom", anchor: Qt.rect(100, 430, 40, 30), above: true, top: 430 - 112 - 5 },
            { tag: "near the right edge", anchor: Qt.rect(600, 100, 40, 30), above: false, top: 135, left: 640 - 220 - 8 },
        ]
    }

    function test_menuOpensBelowOrAboveItsAnchor(data) {
        OrvexModalHost.showOrvexMenu(data.anchor, letters)
        const surface = openSurface()
        compare(surface.y, data.top)
        compare(surface.height, 112)
        if (data.left !== undefined)
            compare(surface.x, data.left)
        else
            compare(surface.x, data.anchor.x)
    }

    function test_menuTallerThanTheWindowScrollsAndStaysInside() {
        const many = []
        for (let i = 0; i < 30; ++i)
            many.push({ value: i, label: "条目 " + i })
        OrvexModalHost.showOrvexMenu(Qt.rect(100, 200, 40, 30), many)
        tryVerify(() => OrvexModalHost.topRoute.status === OrvexRouteStatus.Completed)
        const surface = findChild(OrvexModalHost.topView, "orvex-menu-surface")
        compare(surface.y, 8)
        compare(surface.height, 480 - 16)
        verify(findChild(surface, "orvex-menu-scroll").interactive, "the list scrolls")
    }

    function test_aClickOutsideOrEscapeClosesWithNoneAndDoesNotReachBeneath_data() {
        return [ { tag: "click outside" }, { tag: "escape" } ]
    }

    function test_aClickOutsideOrEscapeClosesWithNoneAndDoesNotReachBeneath(data) {
        mouseClick(menuButton)
        openSurface()
        verify(menuButton.selected, "drawn selected while open")
        compare(openChanges, [true])
        if (data.tag === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(window.contentItem, 600, 450)
        waitClosed()
        compare(clicksBeneath, 0)
        compare(reported, [])
        compare(openChanges, [true, false])
        verify(!menuButton.selected)
        verify(focusHolder.activeFocus, "focus returns where it was")
    }

    function test_disabledEntriesAndHeadersCannotBeChosen() {
        const entries = [
            { value: "h", label: "分组", header: true, trailingLabel: "2" },
            { value: "x", label: "不可用", enabled: false },
            { value: "y", label: "删除", enabled: false, destructive: true },
            { value: "ok", label: "可用", dividerBefore: true },
        ]
        const route = OrvexModalHost.showOrvexMenu(Qt.rect(100, 100, 40, 30), entries)
        let chosen = "unset"
        route.whenFinished(v => chosen = v)
        tryVerify(() => route.status === OrvexRouteStatus.Completed)
        const surface = findChild(OrvexModalHost.topView, "orvex-menu-surface")
        tryVerify(() => surface.rowItems().length === 3)
        const disabled = surface.rowItems()[0]
        verify(!disabled.enabled)
        const p = OrvexTheme.palette
        compare(disabled.labelColor, Qt.rgba(p.textTertiary.r, p.textTertiary.g, p.textTertiary.b, 0.5))
        compare(surface.rowItems()[1].labelColor, p.danger)
        mouseMove(disabled)
        verify(!disabled.highlighted)
        mouseClick(disabled)
        compare(OrvexModalHost.count, 1, "a disabled entry does not close the menu")
        compare(surface.height, 10 + 28 + 34 + 34 + 7 + 34)

        // Tab reaches only the enabled row; Enter chooses it.
        keyClick(Qt.Key_Tab)
        verify(surface.rowItems()[2].activeFocus)
        verify(surface.rowItems()[2].highlighted)
        keyClick(Qt.Key_Tab)
        verify(surface.rowItems()[2].activeFocus, "Tab stays inside the menu")
        keyClick(Qt.Key_Return)
        waitClosed()
        compare(chosen, "ok")
    }

    function test_keyboardOpensTheControlsAndTabWalksTheRowsInOrder() {
        compact.forceActiveFocus()
        keyClick(Qt.Key_Space)
        const surface = openSurface()
        verify(compact.menuOpen)
        keyClick(Qt.Key_Tab)
        verify(surface.rowItems()[0].activeFocus)
        keyClick(Qt.Key_Tab)
        verify(surface.rowItems()[1].activeFocus)
        keyClick(Qt.Key_Space)
        waitClosed()
        compare(reported, ["b"])
        compare(openChanges, [true, false])
        verify(!compact.menuOpen)
    }

    Component {
        id: compactComponent
        OrvexCompactMenuButton { entries: testCase.letters }
    }

    function test_compactPillShowsItsLabelUntilTheMaximumWidth_data() {
        return [
            { tag: "short label", label: "模型甲", elided: false },
            { tag: "long label", label: "一个名字非常非常长的大语言模型版本", elided: true },
        ]
    }
    function test_compactPillShowsItsLabelUntilTheMaximumWidth(data) {
        const pill = createTemporaryObject(compactComponent, window.contentItem, { label: data.label })
        const text = findChild(pill, "orvex-compact-menu-label")
        const chevron = findChild(pill, "orvex-compact-menu-chevron")
        verify(text.implicitWidth > 0)
        verify(pill.width <= pill.maxWidth)
        compare(text.truncated, data.elided)
        if (!data.elided) {
            compare(text.width, text.implicitWidth, "the whole label is shown")
            compare(pill.width, text.implicitWidth + pill.gap + chevron.implicitWidth + 2 * pill.horizontalInset)
        } else {
            compare(pill.width, pill.maxWidth)
            verify(text.width > 0 && text.width < text.implicitWidth, "the label shrinks first")
        }
    }

    function test_controlsWithoutEntriesOrDisabledDoNotOpen() {
        const empty = createTemporaryObject(temporaryMenuButton, window.contentItem, { entries: [] })
        verify(!empty.enabled, "a menu button without entries is disabled")
        compact.menuEnabled = false
        mouseClick(compact)
        compare(OrvexModalHost.count, 0)
        compact.menuEnabled = true
    }

    function test_aChoiceAfterTheOwnerWentIsDroppedButOpenChangedHearsFalse() {
        let selected = []
        let changes = []
        const button = createTemporaryObject(temporaryMenuButton, window.contentItem,
            { onSelected: v => selected.push(v), onOpenChanged: o => changes.push(o) })
        mouseClick(button)
        const surface = openSurface()
        button.destroy()
        wait(0)
        mouseClick(surface.rowItems()[0])
        waitClosed()
        compare(selected, [])
        compare(changes, [true, false])
    }

    function test_reducedMotionOpensAndClosesWithoutFade() {
        OrvexPlatformSettings.disableAnimations = true
        const route = OrvexModalHost.showOrvexMenu(Qt.rect(10, 10, 10, 10), letters)
        compare(route.status, OrvexRouteStatus.Completed)
        compare(OrvexModalHost.topView.eased, 1)
        keyClick(Qt.Key_Escape)
        compare(OrvexModalHost.count, 0, "closed at once")
    }

    function test_noOverlayAnswersNoneAtOnce() {
        OrvexModalHost.overlay = null
        let chosen = "unset"
        OrvexModalHost.showOrvexMenu(Qt.rect(10, 10, 10, 10), letters).whenFinished(v => chosen = v)
        compare(chosen, undefined)
    }
}
