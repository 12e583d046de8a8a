import QtQuick
import QtTest
import OrvexDeck

// The interaction model every pressable control of the kit shares, driven through a
// bare tap target and the two buttons built on it.
TestCase {
    id: testCase
    name: "OrvexTapTarget"
    when: windowShown

    property int taps: 0
    property bool busy: false
    property bool withCallback: true

    Window {
        id: window
        width: 400
        height: 300
        visible: true

        Column {
            x: 10
            y: 10
            spacing: 10

            // Holds focus before the tests move it, and shows where a tap leaves it.
            Rectangle {
                id: focusHolder
                width: 40
                height: 20
                activeFocusOnTab: true
            }
            OrvexTapTarget {
                id: target
                width: 80
                height: 30
                onTap: testCase.withCallback ? () => testCase.taps++ : null
                semanticLabel: "目标"
                Rectangle { anchors.fill: parent; color: "transparent" }
            }
            OrvexActionButton {
                id: actionButton
                label: "保存"
                busy: testCase.busy
                appearance: OrvexActionAppearance.Outlined
                onPressed: testCase.withCallback ? () => testCase.taps++ : null
            }
            OrvexActionButton {
                id: filledButton
                label: "继续"
                onPressed: () => testCase.taps++
            }
            OrvexIconButton {
                id: iconButton
                icon: 0xE1B2
                tooltip: "关闭提示"
                onPressed: () => testCase.taps++
            }
        }
    }

    function init() {
        taps = 0
        busy = false
        withCallback = true
        OrvexPlatformSettings.disableAnimations = false
        window.requestActivate()
        tryVerify(() => window.active)
        focusHolder.forceActiveFocus()
        // A key press puts the platform into keyboard focus-highlight mode.
        keyClick(Qt.Key_Shift)
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
    }

    function touchTap(item) {
        const touch = touchEvent(item)
        touch.press(0, item, 5, 5).commit()
        touch.release(0, item, 5, 5).commit()
    }

    function test_enterAndSpaceActivateTheFocusedControl_data() {
        return [
            { tag: "tap target", item: "target" },
            { tag: "action button", item: "action" },
            { tag: "icon button", item: "icon" },
        ]
    }

    function test_enterAndSpaceActivateTheFocusedControl(data) {
        const item = data.item === "target" ? target : data.item === "action" ? actionButton : iconButton
        item.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter, Qt.KeypadModifier)
        keyClick(Qt.Key_Space)
        compare(taps, 3)
        verify(!item.pressed, "keyboard activation gives no press feedback")

        // A held key: one press and then repeats, each calling the callback.
        keyPress(Qt.Key_Return)
        keyPress(Qt.Key_Return)
        keyPress(Qt.Key_Return)
        keyRelease(Qt.Key_Return)
        compare(taps, 6)
        compare(item.contentItem.scale, 1, "keys never scale the content")
    }

    function test_modifiedEnterOrSpaceDoesNothing_data() {
        return [
            { tag: "shift+enter", key: Qt.Key_Return, modifiers: Qt.ShiftModifier },
            { tag: "ctrl+space", key: Qt.Key_Space, modifiers: Qt.ControlModifier },
            { tag: "alt+enter", key: Qt.Key_Return, modifiers: Qt.AltModifier },
            { tag: "meta+space", key: Qt.Key_Space, modifiers: Qt.MetaModifier },
            { tag: "other key", key: Qt.Key_A, modifiers: Qt.NoModifier },
        ]
    }

    function test_modifiedEnterOrSpaceDoesNothing(data) {
        actionButton.forceActiveFocus()
        keyClick(data.key, data.modifiers)
        compare(taps, 0)
    }

    function test_pointerTapCallsTheCallbackButNeverTakesFocus() {
        for (const item of [target, actionButton, iconButton]) {
            mouseClick(item)
            verify(focusHolder.activeFocus, "focus stays where it was")
            verify(!item.activeFocus)
        }
        compare(taps, 3)
        touchTap(target)
        compare(taps, 4)
        verify(focusHolder.activeFocus)
    }

    function test_focusRingOnlyInKeyboardFocusHighlightMode() {
        const ring = findChild(target, "orvex-focus-ring")
        target.forceActiveFocus()
        verify(target.focusHighlighted)
        verify(ring.visible)

        touchTap(focusHolder)
        verify(!OrvexFocusHighlight.active, "touch leaves the highlight mode")
        verify(target.activeFocus)
        verify(!target.focusHighlighted)
        verify(!ring.visible)

        keyClick(Qt.Key_Shift)
        verify(ring.visible, "a key brings the ring back")

        focusHolder.forceActiveFocus()
        verify(!ring.visible, "no ring without focus")
    }

    function test_onlyTheOutlinedButtonShowsItsFocusInItsBorder() {
        keyClick(Qt.Key_Tab) // focusHolder -> target
        keyClick(Qt.Key_Tab) // -> outlined action button
        verify(actionButton.activeFocus)
        compare(actionButton.borderColorShown, OrvexTheme.palette.focusRing)
        keyClick(Qt.Key_Tab)
        verify(filledButton.activeFocus)
        verify(filledButton.focusHighlighted)
        compare(filledButton.borderColorShown.a, 0, "a filled button shows no ring")
        keyClick(Qt.Key_Tab)
        verify(iconButton.activeFocus)
        compare(findChild(iconButton, "orvex-icon-button-box").border.width, 1)
    }

    function test_withoutCallbackOrWhileBusyTheControlIsDisabled_data() {
        return [
            { tag: "no callback", busy: false, withCallback: false },
            { tag: "busy", busy: true, withCallback: true },
        ]
    }

    function test_withoutCallbackOrWhileBusyTheControlIsDisabled(data) {
        actionButton.forceActiveFocus()
        verify(actionButton.activeFocus)
        busy = data.busy
        withCallback = data.withCallback
        verify(!actionButton.enabled)
        verify(!actionButton.activeFocus, "a disabled control cannot hold focus")

        mouseClick(actionButton)
        actionButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(taps, 0)
        verify(!actionButton.pressed)

        focusHolder.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(target.activeFocus === data.withCallback, "Tab reaches the target only with a callback")
        keyClick(Qt.Key_Tab)
        verify(!actionButton.activeFocus, "Tab skips the disabled button")
        compare(findChild(actionButton, "orvex-action-button-spinner").visible, data.busy)
    }

    function test_pressFeedbackAndLeavingWhilePressed() {
        mousePress(actionButton)
        verify(actionButton.pressed)
        mouseMove(actionButton, -20, -20)
        verify(!actionButton.pressed, "leaving a button clears pressed")
        verify(!actionButton.hovered)
        mouseRelease(actionButton, -20, -20)
        compare(taps, 0, "the tap is lost")

        mousePress(target)
        verify(target.pressed)
        mouseMove(target, -20, -20)
        verify(target.pressed, "a bare target keeps its press while it lasts")
        mouseRelease(target, -20, -20)
        verify(!target.pressed)
        compare(taps, 0, "released outside: no tap")
    }

    function test_animationsDisabledMeansNoScaleAndZeroDurations() {
        mousePress(target)
        tryCompare(target.contentItem, "scale", 0.98)
        mouseRelease(target)
        tryCompare(target.contentItem, "scale", 1)

        OrvexPlatformSettings.disableAnimations = true
        mousePress(target)
        compare(target.contentItem.scale, 1, "nothing scales")
        mouseRelease(target)
        mouseMove(actionButton)
        verify(actionButton.hovered)
        compare(actionButton._fadeMs, 0)
        compare(iconButton._fadeMs, 0)
        compare(findChild(actionButton, "orvex-action-button-box").color, actionButton.background,
                "colours change at once")
    }

    Component {
        id: buttonComponent
        OrvexActionButton { label: "保存" }
    }

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    function test_actionButtonColoursWhileDisabled_data() {
        const p = OrvexTheme.palette
        return [
            { tag: "filled primary", props: { appearance: OrvexActionAppearance.Filled },
              background: alpha(p.accent, 0.32), border: Qt.rgba(0, 0, 0, 0) },
            { tag: "filled destructive", props: { appearance: OrvexActionAppearance.Filled, role: OrvexActionRole.Destructive },
              background: alpha(p.danger, 0.32), border: Qt.rgba(0, 0, 0, 0) },
            { tag: "outlined keeps its border", props: { appearance: OrvexActionAppearance.Outlined },
              background: Qt.rgba(0, 0, 0, 0), border: p.border },
            { tag: "plain", props: { appearance: OrvexActionAppearance.Plain },
              background: Qt.rgba(0, 0, 0, 0), border: Qt.rgba(0, 0, 0, 0) },
        ]
    }

    function test_actionButtonColoursWhileDisabled(data) {
        const button = createTemporaryObject(buttonComponent, window.contentItem, data.props)
        compare(button.background, data.background)
        compare(button.borderColorShown, data.border)
        compare(button.foreground, OrvexTheme.palette.placeholder)
    }

    function test_busyButtonShowsSpinnerInPlaceOfLeadingIconAndKeepsTrailingIcon() {
        const leading = createTemporaryObject(buttonComponent, window.contentItem,
            { icon: 0xE1B2, busy: true, onPressed: () => testCase.taps++ })
        verify(!leading.enabled)
        verify(findChild(leading, "orvex-action-button-spinner").visible)
        verify(!findChild(leading, "orvex-action-button-leading-icon").visible)
        const trailing = createTemporaryObject(buttonComponent, window.contentItem,
            { icon: 0xE1B2, busy: true, iconPosition: OrvexButtonIconPosition.Trailing })
        verify(findChild(trailing, "orvex-action-button-spinner").visible)
        verify(findChild(trailing, "orvex-action-button-trailing-icon").visible)
    }

    function test_longLabelStaysWithinTheGivenWidth() {
        const button = createTemporaryObject(buttonComponent, window.contentItem,
            { width: 120, label: "这是一个很长很长很长很长很长很长很长很长很长很长很长很长的按钮标签", onPressed: () => {} })
        const label = findChild(button, "orvex-action-button-label")
        verify(label.width <= 120 - 2 * 12 - 2)
        compare(label.lineCount, 2)
        verify(label.truncated, "cut with an ellipsis")
    }

    function test_iconButtonShowsItsTooltipWhileHovered() {
        const tip = findChild(iconButton, "orvex-icon-button-tooltip")
        mouseMove(iconButton)
        tryVerify(() => tip.opened)
        compare(tip.text, "关闭提示")
        mouseMove(focusHolder)
        tryVerify(() => !tip.visible)
    }

    // A page closed by a tap on its own button leaves the scene under the pointer, with
    // no exit: back in the scene later, the button is not hovered and shows no tooltip.
    function test_aTargetTakenOutOfTheSceneIsNoLongerHovered() {
        const tip = findChild(iconButton, "orvex-icon-button-tooltip")
        const home = iconButton.parent
        mouseMove(iconButton)
        tryVerify(() => iconButton.hovered && tip.opened)
        iconButton.parent = null
        verify(!iconButton.hovered)
        iconButton.tooltip = "另一个提示"
        iconButton.parent = home
        verify(!iconButton.hovered)
        verify(!tip.visible)
        iconButton.tooltip = "关闭提示"
        mouseMove(focusHolder)
    }

    Component {
        id: wizardComponent
        OrvexWizardNavButton { label: "下一步" }
    }

    function test_wizardButtonsFollowTheirDirection() {
        const p = OrvexTheme.palette
        const forward = createTemporaryObject(wizardComponent, window.contentItem,
            { forward: true, onPressed: () => {} })
        compare(forward.background, p.accent)
        compare(forward.foreground, p.onAccent)
        const back = createTemporaryObject(wizardComponent, window.contentItem, { forward: false })
        compare(back.background, Qt.rgba(0, 0, 0, 0), "disabled back button: transparent inside its border")
        compare(back.borderColorShown, p.border)
        const disabledForward = createTemporaryObject(wizardComponent, window.contentItem, { forward: true })
        compare(disabledForward.background, alpha(p.accent, 0.32))

        // An enabled way back reads as enabled in both themes: its label stands clearly
        // apart from the disabled one's.
        for (const dark of [false, true]) {
            OrvexThemeController.setMode(dark ? OrvexThemeController.Dark : OrvexThemeController.Light)
            tryVerify(() => OrvexTheme.dark === dark && !OrvexTheme.transitioning)
            const enabledBack = createTemporaryObject(wizardComponent, window.contentItem,
                { forward: false, onPressed: () => {} })
            const disabledBack = createTemporaryObject(wizardComponent, window.contentItem, { forward: false })
            compare(enabledBack.foreground, OrvexTheme.palette.textSecondary)
            const shown = enabledBack.foreground
            const faint = disabledBack.foreground
            const surface = OrvexTheme.colors.surface
            const over = (c, channel) => c[channel] * c.a + surface[channel] * (1 - c.a)
            const gap = Math.abs(over(shown, "r") - over(faint, "r")) + Math.abs(over(shown, "g") - over(faint, "g"))
                      + Math.abs(over(shown, "b") - over(faint, "b"))
            // (Drawn in the tertiary colour, the dark theme left the two labels close.)
            verify(gap > 0.6, "dark " + dark + ": enabled and disabled labels differ by " + gap)
        }
        OrvexThemeController.setMode(OrvexThemeController.Light)
        tryVerify(() => !OrvexTheme.dark && !OrvexTheme.transitioning)
    }
}
