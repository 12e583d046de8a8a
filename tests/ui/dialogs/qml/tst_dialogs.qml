import QtQuick
import QtTest
import OrvexDeck

// Dialogs over a real window: the ready-made confirmation and text prompt, dismissal,
// the scrim, and the card's layout limits.
TestCase {
    id: testCase
    name: "OrvexDialogs"
    when: windowShown

    property int clicksBeneath: 0

    Window {
        id: window
        width: 640
        height: 480
        visible: true

        Item {
            id: screens
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "#3366cc" }
            MouseArea {
                anchors.fill: parent
                onClicked: testCase.clicksBeneath++
            }
            Rectangle { id: focusHolder; width: 40; height: 20; activeFocusOnTab: true }
        }
        Item {
            id: layer
            anchors.fill: parent
        }
    }

    Component {
        id: customDialog
        OrvexDialog {
            titleText: "自定义"
            maxWidth: 900
            body: Component { Rectangle { implicitHeight: 2000; color: "gray" } }
            actions: [
                OrvexDialogAction { label: "完成"; role: OrvexActionRole.Primary; onPressed: () => OrvexModalRoute.close(7) }
            ]
        }
    }

    function init() {
        clicksBeneath = 0
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.highContrast = false
        OrvexModalHost.overlay = layer
        OrvexModalHost.backdrop = screens
        window.requestActivate()
        tryVerify(() => window.active)
        focusHolder.forceActiveFocus()
    }

    function cleanup() {
        while (OrvexModalHost.topRoute) {
            OrvexModalHost.topRoute.close()
            OrvexModalHost.topRoute.finish()
        }
        OrvexModalHost.overlay = null
        OrvexModalHost.backdrop = null
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.highContrast = false
    }

    function opened(route) {
        tryVerify(() => route.status === OrvexRouteStatus.Completed)
        return OrvexModalHost.topView
    }

    function closedWith(route) {
        let answer = "unset"
        route.whenFinished(v => answer = v)
        return () => answer
    }

    function confirmOptions() {
        return { title: "删除文件", message: "确定删除 main.py 吗？", confirmLabel: "删除",
                 confirmRole: OrvexActionRole.Destructive, dialogKey: "delete-dialog", confirmKey: "delete-confirm" }
    }

    function test_confirmAnswersTrueOrFalse_data() {
        return [
            { tag: "confirm", act: "confirm", answer: true },
            { tag: "cancel", act: "cancel", answer: false },
            { tag: "tap on the scrim", act: "scrim", answer: false },
            { tag: "escape", act: "escape", answer: false },
        ]
    }

    function test_confirmAnswersTrueOrFalse(data) {
        const route = OrvexModalHost.showOrvexConfirmDialog(confirmOptions())
        const answer = closedWith(route)
        const view = opened(route)
        verify(findChild(view, "delete-dialog-card"), "the card carries the dialog key")
        compare(findChild(view, "orvex-dialog-title").text, "删除文件")
        const accept = findChild(view, "delete-confirm")
        compare(accept.label, "删除")
        compare(accept.role, OrvexActionRole.Destructive)
        compare(findChild(view, "orvex-confirm-cancel").label, "取消")

        if (data.act === "confirm")
            mouseClick(accept)
        else if (data.act === "cancel")
            mouseClick(findChild(view, "orvex-confirm-cancel"))
        else if (data.act === "scrim")
            mouseClick(window.contentItem, 10, 10)
        else
            keyClick(Qt.Key_Escape)
        tryCompare(OrvexModalHost, "count", 0)
        compare(answer(), data.answer)
        compare(clicksBeneath, 0, "the scrim takes the tap")
        verify(focusHolder.activeFocus, "focus returns where it was")
    }

    function test_notDismissibleDialogIgnoresScrimAndEscape() {
        const route = OrvexModalHost.showOrvexDialog(customDialog, { barrierDismissible: false })
        const answer = closedWith(route)
        const view = opened(route)
        mouseClick(window.contentItem, 5, 5)
        keyClick(Qt.Key_Escape)
        wait(50)
        compare(OrvexModalHost.count, 1)
        mouseClick(findChild(view, "orvex-dialog-actions").children[0])
        tryCompare(OrvexModalHost, "count", 0)
        compare(answer(), 7)
    }

    function test_textPromptTrimsAndRefusesBlank() {
        const route = OrvexModalHost.showOrvexTextPrompt({ title: "新建文件夹", hint: "文件夹名称", confirmLabel: "创建",
                                                          initialValue: "旧名称" })
        const answer = closedWith(route)
        const view = opened(route)
        const input = findChild(view, "orvex-text-prompt-input")
        tryVerify(() => input.activeFocus, 2000, "the field takes focus at once")
        compare(input.selectedText, "旧名称", "the initial value is fully selected")
        const confirm = findChild(view, "orvex-text-prompt-confirm")
        verify(confirm.enabled)

        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Space)
        compare(input.text, "  ", "typing replaces the selection")
        verify(!confirm.enabled, "blank text keeps the confirm button disabled")
        keyClick(Qt.Key_Return)
        wait(50)
        compare(OrvexModalHost.count, 1, "Enter on blank text does not close")

        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_Space)
        verify(confirm.enabled)
        keyClick(Qt.Key_Return)
        tryCompare(OrvexModalHost, "count", 0)
        compare(answer(), "ab")
    }

    function test_obscuredPromptReturnsTheSecretAsTyped() {
        const route = OrvexModalHost.showOrvexTextPrompt({ title: "Lab", hint: "Wi-Fi 密码", confirmLabel: "连接",
                                                          obscureText: true })
        const answer = closedWith(route)
        const view = opened(route)
        const input = findChild(view, "orvex-text-prompt-input")
        tryVerify(() => input.activeFocus, 2000)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        tryCompare(OrvexModalHost, "count", 0)
        compare(answer(), " a ", "a password keeps its spaces")
    }

    function test_textPromptCancelOrDismissGivesNone_data() {
        return [ { tag: "cancel" }, { tag: "escape" }, { tag: "scrim" } ]
    }

    function test_textPromptCancelOrDismissGivesNone(data) {
        const route = OrvexModalHost.showOrvexTextPrompt({ title: "重命名", hint: "名称", confirmLabel: "确定",
                                                          initialValue: "abc" })
        const answer = closedWith(route)
        const view = opened(route)
        if (data.tag === "cancel")
            mouseClick(findChild(view, "orvex-text-prompt-cancel"))
        else if (data.tag === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(window.contentItem, 5, 5)
        tryCompare(OrvexModalHost, "count", 0)
        compare(answer(), undefined)
    }

    function test_cardFitsTheWindowAndTheBodyGetsTheRest() {
        const route = OrvexModalHost.showOrvexDialog(customDialog)
        const view = opened(route)
        const card = findChild(view, "orvex-dialog-card")
        compare(card.width, 640 - 32, "a window narrower than maxWidth + 32")
        compare(card.height, 480 - 32, "a body taller than the window gets what is left")
        compare(card.x, 16)
    }

    function test_scrimBlursOnlyWithGlassBlurAndPlainBarrierHasNoScrim() {
        const route = OrvexModalHost.showOrvexConfirmDialog(confirmOptions())
        const view = opened(route)
        const scrim = findChild(view, "orvex-modal-scrim")
        verify(scrim.visible)
        verify(scrim.blurs)
        compare(findChild(scrim, "orvex-modal-scrim-dim").color, Qt.rgba(0, 0, 0, 0.3))
        // The blur reaches three sigmas of 18, not a radius cut short.
        const blur = findChild(scrim, "orvex-modal-scrim-blur")
        compare(blur.sigma, 18)
        compare(blur.reach, 54)
        verify(blur.active)
        OrvexPlatformSettings.highContrast = true
        verify(!scrim.blurs, "no blur under opaque materials")
        verify(!findChild(scrim, "orvex-modal-scrim-blur").visible)
        route.close()
        tryCompare(OrvexModalHost, "count", 0)

        const plain = OrvexModalHost.showOrvexDialog(customDialog, { barrierColor: "#80ff0000" })
        const plainView = opened(plain)
        verify(!findChild(plainView, "orvex-modal-scrim").visible)
        compare(findChild(plainView, "orvex-modal-barrier").color, Qt.rgba(1, 0, 0, 128 / 255))
    }

    function test_reducedMotionOpensAndClosesAtOnce() {
        OrvexPlatformSettings.disableAnimations = true
        const route = OrvexModalHost.showOrvexConfirmDialog(confirmOptions())
        compare(route.status, OrvexRouteStatus.Completed)
        compare(OrvexModalHost.topView.eased, 1)
        route.close(true)
        compare(OrvexModalHost.count, 0)
    }

    function test_scrimLetsTapsThroughWhileClosing() {
        const route = OrvexModalHost.showOrvexConfirmDialog(confirmOptions())
        const view = opened(route)
        route.close(true)
        compare(route.status, OrvexRouteStatus.Reverse)
        mouseClick(window.contentItem, 10, 10)
        compare(clicksBeneath, 1)
        tryCompare(OrvexModalHost, "count", 0)
    }
}
