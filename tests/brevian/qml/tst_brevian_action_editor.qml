import QtQuick
import QtTest
import OrvexDeck

// The arm's servo-controller canvas and its controls in a real window: the pulse field,
// the sliders' every drag step, the frame table's numbering, the total and the caption.
TestCase {
    id: testCase
    name: "BrevianActionEditorCanvas"
    when: windowShown

    property var pulses: []
    property int fieldValue: 500

    Window {
        id: window
        width: 1300
        height: 700
        visible: true

        Column {
            BrevianServoControl {
                id: gripper
                servo: 10
                lowLabel: "开"
                highLabel: "关"
                pulse: testCase.fieldValue
                pulseAction: pulse => testCase.pulses.push(pulse)
            }
            BrevianActionCanvas {
                id: canvas
                editor: editor
            }
        }
        BrevianActionEditor { id: editor }
    }

    Window {
        id: panelWindow
        width: 900
        height: 520
        visible: true
        BrevianActionEditorPanel {
            id: panel
            anchors.fill: parent
        }
    }

    function init() {
        pulses = []
        fieldValue = 500
        editor.deleteAll()
        editor.timeText = "1000"
    }

    // Types `typed` into the gripper's empty pulse field as edits of its input, then Enter.
    function submitPulse(typed) {
        const input = findChild(gripper, "brevian-servo-10-value-input")
        input.selectAll()
        input.remove(0, input.text.length)
        for (const character of typed)
            input.insert(input.cursorPosition, character)
        input.accepted()
        return input
    }

    function test_aTypedPulseIsHeldToTheRangeAndOnlyDigitsAreTaken() {
        let input = submitPulse("1500")
        compare(pulses, [1000], "1500 becomes 1000")
        input = submitPulse("ab")
        compare(input.text, "", "letters cannot be typed")
        compare(pulses, [1000], "an empty submit does nothing")
        input = submitPulse("4x2")
        compare(input.text, "42")
        compare(pulses, [1000, 42])
        fieldValue = 777
        compare(input.text, "777", "a new value from outside replaces the text")
    }

    function test_theGripperSliderActsOnEveryDragStep() {
        const slider = findChild(gripper, "brevian-servo-10-slider")
        verify(slider)
        mousePress(slider, 10, 14)
        const steps = [30, 50, 70, 90]
        for (const x of steps)
            mouseMove(slider, x, 14)
        const duringDrag = pulses.length
        mouseRelease(slider, 90, 14)
        verify(duringDrag >= steps.length, "called during the drag: " + JSON.stringify(pulses))
        for (const pulse of pulses)
            compare(pulse, Math.round(pulse), "rounded")
        verify(pulses[pulses.length - 1] > pulses[0], "following the pointer")
    }

    function test_rowsAreNumberedFromOneAndTheTotalIsTheShortestDecimal() {
        verify(findChild(canvas, "brevian-action-table-empty").visible)
        for (const time of ["1000", "1500", "833"]) {
            editor.timeText = time
            editor.addFrame()
        }
        tryVerify(() => findChild(canvas, "brevian-action-row-2-cell-0") !== null)
        compare(findChild(canvas, "brevian-action-row-0-cell-0").text, "1")
        compare(findChild(canvas, "brevian-action-row-2-cell-0").text, "3")
        compare(findChild(canvas, "brevian-action-row-1-cell-1").text, "1500")
        compare(editor.selectedIndex, 2)
        mouseClick(findChild(canvas, "brevian-action-row-0"))
        compare(editor.selectedIndex, 0, "the selection is the 0-based index")
        compare(findChild(canvas, "brevian-total-time").text, "3.333")
        verify(!findChild(canvas, "brevian-action-table-empty").visible)
    }

    function test_theCaptionNeverNamesTheGroupButTheSelectorDoes() {
        const caption = findChild(canvas, "brevian-group-caption")
        compare(caption.text, "动作组：未命名")
        editor.pickerListed(["grab", "wave"])
        editor.chooseGroup("wave")
        compare(caption.text, "动作组：未命名")
        tryCompare(findChild(findChild(canvas, "brevian-group-select"), "orvex-select-text"), "text", "wave")
    }

    function test_theDisabledLookingDeviationButtonsStillAnswer() {
        const notices = []
        const record = message => notices.push(message)
        editor.notice.connect(record)
        mouseClick(findChild(canvas, "brevian-read-deviation"))
        mouseClick(findChild(canvas, "brevian-run"))
        editor.notice.disconnect(record)
        compare(notices, ["舵机偏差校准仅真机可用", "请先添加动作。"])
    }

    function test_hidingThePanelStopsARunAndShowingItAgainKeepsItsFrames() {
        const panelEditor = panel.editor
        panelEditor.timeText = "5000"
        panelEditor.addFrame()
        panelEditor.addFrame()
        mouseClick(findChild(panel, "brevian-run"))
        verify(panelEditor.running)
        compare(findChild(panel, "brevian-run-label").text, "停止")
        panel.visible = false
        verify(!panelEditor.running, "hiding stops the run")
        panel.visible = true
        compare(panelEditor.frameCount, 2, "the panel is kept")
        compare(findChild(panel, "brevian-run-label").text, "运行")
        const canvas = findChild(panel, "brevian-action-canvas")
        fuzzyCompare(canvas.scale, Math.min((panel.width - 56) / 1200, 1), 0.05, "scaled uniformly to the width")
    }
}
