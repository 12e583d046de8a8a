import QtQuick
import QtTest
import OrvexDeck

// Check box, slider, segmented control and list row report the user's choice and show
// only what their owner passes back.
TestCase {
    id: testCase
    name: "OrvexChoiceControls"
    when: windowShown

    property var reported: []
    property var ended: []
    property bool sliderEnabled: true
    property bool rowEnabled: true
    property bool segmentsEnabled: true

    Window {
        id: window
        width: 500
        height: 400
        visible: true

        Column {
            x: 10
            y: 10
            spacing: 8

            Rectangle {
                id: focusHolder
                width: 40
                height: 10
                activeFocusOnTab: true
            }
            OrvexCheckbox {
                id: checkbox
                value: false
                label: "记住密码"
                onChanged: checked => testCase.reported.push(checked)
            }
            OrvexSlider {
                id: slider
                width: 228
                min: 0
                max: 100
                value: 50
                semanticLabel: "舵机位置"
                onChanged: testCase.sliderEnabled ? (v => testCase.reported.push(v)) : null
                onChangeEnd: v => testCase.ended.push(v)
            }
            OrvexSegmentedControl {
                id: segmented
                value: "grid"
                segments: [
                    { value: "grid", label: "网格", icon: 0 },
                    { value: "list", label: "列表", icon: 0 },
                ]
                onChanged: testCase.segmentsEnabled ? (v => testCase.reported.push(v)) : null
            }
            OrvexListRow {
                id: listRow
                width: 300
                onTap: testCase.rowEnabled ? (() => testCase.reported.push("row")) : null
                title: Component { Text { text: "设备" } }
            }
        }
    }

    function init() {
        reported = []
        ended = []
        sliderEnabled = true
        rowEnabled = true
        segmentsEnabled = true
        slider.value = 50
        slider.min = 0
        slider.max = 100
        OrvexPlatformSettings.disableAnimations = false
        window.requestActivate()
        tryVerify(() => window.active)
        focusHolder.forceActiveFocus()
        keyClick(Qt.Key_Shift)
    }

    function test_checkboxReportsTheNegatedValueAndKeepsItsOwn() {
        mouseClick(checkbox, checkbox.width - 4, checkbox.height / 2) // on the label
        compare(reported, [true])
        verify(!checkbox.value, "the box stays unchecked until the owner passes the new value")
        verify(!findChild(checkbox, "orvex-checkbox-check").visible)
        verify(focusHolder.activeFocus)
        compare(checkbox.Accessible.role, Accessible.CheckBox)
        compare(checkbox.Accessible.name, "记住密码")

        checkbox.forceActiveFocus()
        keyClick(Qt.Key_Space)
        checkbox.value = true
        keyClick(Qt.Key_Return)
        compare(reported, [true, true, false])
        verify(findChild(checkbox, "orvex-checkbox-check").visible)
        tryCompare(findChild(checkbox, "orvex-checkbox-box").border, "color", OrvexTheme.palette.focusRing)
        checkbox.value = false
    }

    function test_sliderKeysStepByATwentiethAndNeverEndAChange() {
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Down)
        compare(reported, [55, 55, 45, 45], "each key steps from the owner's value")
        slider.value = 98
        keyClick(Qt.Key_Up)
        slider.value = 0
        keyClick(Qt.Key_Home)
        keyClick(Qt.Key_End)
        compare(reported.slice(4), [100, 0, 100])
        // A held arrow key reports once per repeat.
        keyPress(Qt.Key_Right)
        keyPress(Qt.Key_Right)
        keyRelease(Qt.Key_Right)
        compare(reported.slice(7), [5, 5])
        compare(ended, [], "keys never call onChangeEnd")
        compare(slider.value, 0, "the slider never changes its own value")
    }

    function test_sliderPointerMapsPositionsAndEndsOnlyFromThePointer() {
        mouseClick(slider, 10, 14)
        compare(reported, [0], "inside the left inset gives the minimum")
        compare(ended, [0], "a tap reports through both")
        mouseClick(slider, 114, 14)
        compare(reported[1], 50)
        compare(ended[1], 50)

        reported = []
        ended = []
        mousePress(slider, 60, 14)
        mouseMove(slider, 90, 14)
        verify(slider.dragging)
        slider.value = 5
        compare(slider.shownValue, OrvexSliderMapping.valueForPosition(90, 228, 0, 100),
                "the thumb follows the drag whatever the owner passes")
        mouseMove(slider, 150, 14)
        compare(ended, [], "no end while dragging")
        mouseRelease(slider, 150, 14)
        compare(ended.length, 1)
        compare(ended[0], reported[reported.length - 1], "the end carries the last reported value")
        verify(!slider.dragging)
        compare(slider.shownValue, 5)
    }

    function test_sliderWithoutCallbackIgnoresEverything() {
        sliderEnabled = false
        mouseClick(slider, 114, 14)
        slider.forceActiveFocus()
        verify(!slider.activeFocus)
        keyClick(Qt.Key_Right)
        compare(reported, [])
        compare(ended, [])
        compare(findChild(slider, "orvex-slider-fill").opacity, 0.4)
        compare(findChild(slider, "orvex-slider-thumb").color, OrvexTheme.palette.separator)
    }

    function test_sliderWithEqualEndsDrawsTheThumbAtTheStart() {
        slider.min = 20
        slider.max = 20
        slider.value = 20
        const thumb = findChild(slider, "orvex-slider-thumb")
        compare(thumb.x + thumb.width / 2, findChild(slider, "orvex-slider-track").x)
    }

    function test_segmentedControlReportsEveryTapIncludingTheSelectedSegment() {
        mouseClick(findChild(segmented, "orvex-segment-1"))
        mouseClick(findChild(segmented, "orvex-segment-0"))
        compare(reported, ["list", "grid"])
        compare(segmented.value, "grid")
        verify(focusHolder.activeFocus)

        keyClick(Qt.Key_Tab) // checkbox
        keyClick(Qt.Key_Tab) // slider
        keyClick(Qt.Key_Tab) // first segment
        const first = findChild(segmented, "orvex-segment-0")
        verify(first.activeFocus)
        keyClick(Qt.Key_Space)
        compare(reported, ["list", "grid", "grid"])
    }

    function test_disabledSegmentedControlKeepsTheSelectionVisible() {
        segmentsEnabled = false
        const selected = findChild(segmented, "orvex-segment-0")
        const other = findChild(segmented, "orvex-segment-1")
        compare(findChild(selected, "orvex-segment-fill").color, OrvexTheme.palette.surface)
        tryCompare(findChild(other, "orvex-segment-label"), "color", OrvexTheme.palette.textTertiary)
        mouseClick(other)
        compare(reported, [])
    }

    function test_listRowActivatesOnlyWithACallback() {
        mouseClick(listRow)
        listRow.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(reported, ["row", "row"])

        rowEnabled = false
        focusHolder.forceActiveFocus()
        mouseMove(listRow)
        verify(!listRow.hovered)
        listRow.forceActiveFocus()
        verify(!listRow.activeFocus)
        keyClick(Qt.Key_Return)
        compare(reported, ["row", "row"])
    }
}
