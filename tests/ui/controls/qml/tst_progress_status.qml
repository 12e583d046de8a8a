import QtQuick
import QtTest
import OrvexDeck

// Spinner, progress bar, status message area and empty state.
TestCase {
    id: testCase
    name: "OrvexProgressAndStatus"
    when: windowShown

    property int dismissed: 0
    property int actions: 0

    Window {
        id: window
        width: 400
        height: 400
        visible: true

        Column {
            width: parent.width
            OrvexProgressBar { id: bar; width: 200; height: 4 }
            OrvexSpinner { id: spinner; size: 18 }
            OrvexSpinner { id: smallSpinner; size: 12 }
            Rectangle {
                id: arcBackdrop
                width: 40
                height: 40
                color: "black"
                OrvexArcItem { id: halfArc; anchors.fill: parent; color: "red"; strokeWidth: 4; sweep: 0.5 }
            }
            OrvexStatusMessageArea {
                id: status
                width: 300
                height: 40
                onDismiss: () => testCase.dismissed++
            }
            OrvexEmptyState {
                id: emptyState
                width: 300
                height: 200
                icon: 0xE0F9
                title: "暂无设备"
                message: "连接设备后会显示在这里"
            }
        }
    }

    function init() {
        dismissed = 0
        actions = 0
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.accessibleNavigation = false
        bar.value = null
        status.message = null
        status.tone = OrvexToastTone.Neutral
        emptyState.actionLabel = ""
        emptyState.onAction = null
        tryVerify(() => status.shownContents.length === 0)
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.accessibleNavigation = false
    }

    function fillWidth() { return findChild(bar, "orvex-progress-fill").width }

    function test_progressValueTextAndFill_data() {
        return [
            { tag: "above one", value: 1.7, text: "100%", fill: 200 },
            { tag: "below zero", value: -0.2, text: "0%", fill: 0 },
            { tag: "half rounds away from zero", value: 0.125, text: "13%", fill: 25 },
            { tag: "just below a half", value: 0.124, text: "12%", fill: 24.8 },
            { tag: "not a number", value: NaN, text: "进行中", fill: -1 },
            { tag: "undefined", value: undefined, text: "进行中", fill: -1 },
        ]
    }

    function test_progressValueTextAndFill(data) {
        bar.value = data.value
        compare(bar.valueText, data.text)
        if (data.fill >= 0) {
            verify(!bar.indeterminate)
            compare(findChild(bar, "orvex-progress-fill").x, 0)
            fuzzyCompare(fillWidth(), data.fill, 0.001)
        } else {
            verify(bar.indeterminate)
        }
    }

    function test_indeterminateBarSlidesUntilAFractionArrives() {
        verify(bar.indeterminate)
        verify(bar.sliding)
        tryVerify(() => bar.phase > 0)
        bar.value = 0.4
        verify(!bar.sliding, "the segment stops at once")
        compare(bar.phase, 0)
        compare(fillWidth(), 80)
        bar.value = null
        verify(bar.sliding)
    }

    function test_continuousMotionStopsUnderReducedMotionAndResumes() {
        verify(spinner.turning)
        OrvexPlatformSettings.accessibleNavigation = true
        verify(!spinner.turning, "the arc rests")
        verify(!bar.sliding)
        compare(bar.phase, 0)
        compare(fillWidth(), 0, "only the track shows")
        OrvexPlatformSettings.accessibleNavigation = false
        verify(spinner.turning, "turning again")
        verify(bar.sliding)
    }

    function test_spinnerStrokeFollowsItsSize() {
        compare(spinner.stroke, 2)
        compare(smallSpinner.stroke, 1.6)
    }

    // From twelve o'clock clockwise over half a turn: the right half, in its colour.
    function test_arcDrawsItsSweepInItsColour() {
        const image = grabImage(arcBackdrop)
        const red = Qt.rgba(1, 0, 0, 1)
        verify(Qt.colorEqual(image.pixel(20, 2), red), "twelve o'clock: " + image.pixel(20, 2))
        verify(Qt.colorEqual(image.pixel(37, 20), red), "three o'clock: " + image.pixel(37, 20))
        verify(Qt.colorEqual(image.pixel(20, 37), red), "six o'clock: " + image.pixel(20, 37))
        verify(!Qt.colorEqual(image.pixel(2, 20), red), "nine o'clock stays empty")
        verify(!Qt.colorEqual(image.pixel(20, 20), red), "the middle stays empty")
    }

    function test_blankStatusShowsNothingAndKeepsTheHeight() {
        status.message = "   "
        compare(status.contentKey, "orvex-status-empty")
        compare(status.shownContents.length, 0)
        compare(status.height, 40)
    }

    function test_newToneCrossFadesTheMessage() {
        status.message = "  已保存  "
        tryVerify(() => status.shownContents.length === 1 && status.shownContents[0].opacity === 1)
        compare(status.shownContents[0].text, "已保存")
        status.tone = OrvexToastTone.Error
        compare(status.shownContents.length, 2, "both versions are on screen during the fade")
        verify(status.shownContents[0].leaving)
        tryVerify(() => status.shownContents.length === 1)
        compare(status.shownContents[0].toneValue, OrvexToastTone.Error)
        compare(status.shownContents[0].color, OrvexTheme.palette.dangerBackground)
    }

    function test_disabledAnimationsSwapMessagesAtOnce() {
        OrvexPlatformSettings.disableAnimations = true
        compare(OrvexPageMotion.duration(180), 0)
        status.message = "正在连接"
        compare(status.shownContents.length, 1)
        compare(status.shownContents[0].opacity, 1)
        status.message = "已连接"
        compare(status.shownContents.length, 1)
        compare(status.shownContents[0].text, "已连接")
    }

    function test_dismissButtonCallsTheOwner() {
        OrvexPlatformSettings.disableAnimations = true
        status.message = "更新失败"
        const button = findChild(status.shownContents[0], "orvex-status-dismiss")
        verify(button.visible)
        mouseClick(button)
        compare(dismissed, 1)
    }

    function test_emptyStateShowsItsButtonOnlyWithLabelAndCallback_data() {
        return [
            { tag: "label only", label: "重新加载", withCallback: false, shown: false },
            { tag: "callback only", label: "", withCallback: true, shown: false },
            { tag: "both", label: "重新加载", withCallback: true, shown: true },
        ]
    }

    function test_emptyStateShowsItsButtonOnlyWithLabelAndCallback(data) {
        emptyState.actionLabel = data.label
        emptyState.onAction = data.withCallback ? () => testCase.actions++ : null
        const button = findChild(emptyState, "orvex-empty-state-action")
        compare(button.visible, data.shown)
        if (data.shown) {
            mouseClick(button)
            compare(actions, 1)
        }
    }
}
