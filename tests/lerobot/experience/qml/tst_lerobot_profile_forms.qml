import QtQuick
import QtTest
import OrvexDeck

// The ports step's form controls: a profile field follows a value changed elsewhere and
// keeps its caret offset, reports every edit and none of its own coming back; the
// advanced settings section opens at once with reduced motion, opens when its initial
// flag turns true and never closes by it. A number field saves only whole numbers of 0
// or more and keeps other text as typed until the profile's value comes back.
TestCase {
    id: testCase
    name: "LeRobotProfileForms"
    when: windowShown

    Window {
        id: window
        width: 800
        height: 600
        visible: true
    }

    Component {
        id: field
        LeRobotProfileTextField {
            width: 300
            label: "从臂 ID"
            inputKey: "profile-input"
            property var edits: []
            onValueEdited: text => edits.push(text)
        }
    }
    Component {
        id: numberField
        LeRobotNumberField {
            width: 200
            label: "控制频率 fps"
            inputKey: "number-input"
            property var saved: []
            onNumberEdited: value => saved.push(value)
        }
    }
    Component {
        id: section
        LeRobotAdvancedSettingsSection {
            width: 500
            title: "设备 ID 高级设置"
            description: "首次使用无需修改；只有同时配置多套机械臂时才需要区分 ID。"
            Rectangle { objectName: "content"; width: 100; height: 80 }
        }
    }

    Component {
        id: recordStep
        LeRobotRecordStep {
            width: 700
            property var saved: []
            record: ({
                view: { fields: { encoderThreads: 2, playSounds: true }, hubRecovery: {} },
                setNumber: (key, value) => saved.push([key, value]),
                setFlag: (key, on) => saved.push([key, on]),
            })
        }
    }

    function init() {
        OrvexPlatformSettings.disableAnimations = true
    }

    // The record step keeps its rarely changed settings folded away, unless a Hub failure
    // sent the user here to repair them (its card above them, the login beside the Hub
    // row); what is typed there is saved by its field name.
    function test_recordStepAdvancedSettingsOpenAfterAHubFailureAndSaveByName() {
        const step = createTemporaryObject(recordStep, window.contentItem)
        const advanced = findChild(step, "lerobot-record-advanced")
        const card = findChild(step, "lerobot-record-parameters-hub-recovery-card")
        compare(advanced.expanded, false)
        compare(card.visible, false)
        compare(findChild(step, "lerobot-record-step-hub-status").visible, false, "upload off: no Hub row")
        step.record = ({ view: { fields: {}, hubRecovery: { title: "恢复 Hugging Face 访问", offersLogin: true },
                                 hub: { title: "需要登录 Hugging Face", tone: "warning", login: true } },
                         setNumber: step.record.setNumber, setFlag: step.record.setFlag })
        compare(advanced.expanded, true)
        compare(card.visible, true)
        compare(findChild(step, "lerobot-record-step-hf-login").visible, true)
        findChild(step, "lerobot-record-field-encoderThreads").onValueEdited("6")
        findChild(step, "lerobot-record-field-videoEncodingBatchSize").onValueEdited("2x")
        const sounds = findChild(step, "lerobot-record-flag-playSounds")
        sounds.onChanged(!sounds.value)
        compare(step.saved, [["encoderThreads", 6], ["playSounds", true]])
    }

    function test_fieldFollowsTheValueAndKeepsTheCaret_data() {
        return [
            { tag: "longer value keeps the offset", caret: 3, value: "soarm101_follower_2", expected: 3 },
            { tag: "shorter value clamps it", caret: 12, value: "arm", expected: 3 },
            { tag: "at the end stays inside", caret: 17, value: "soarm101_follower", expected: 17 },
        ]
    }
    function test_fieldFollowsTheValueAndKeepsTheCaret(data) {
        const input = createTemporaryObject(field, window.contentItem, { value: "soarm101_follower" })
        compare(input.controller.text, "soarm101_follower")
        input.controller.setSelection(data.caret, data.caret)
        input.value = data.value
        compare(input.controller.text, data.value)
        compare(input.controller.selectionStart, data.expected)
        compare(input.controller.selectionEnd, data.expected)
        compare(input.edits.length, 0, "a value from elsewhere is no edit")
    }

    function test_ownEditsAreReportedAndTheirReturnChangesNothing() {
        const input = createTemporaryObject(field, window.contentItem, { value: "arm" })
        const editor = findChild(input, "profile-input")
        editor.insert(3, "2") // what typing does to the editor
        compare(input.controller.text, "arm2")
        compare(input.edits, ["arm2"])
        const caret = input.controller.selectionEnd
        input.value = "arm2" // the saved profile comes back
        compare(input.controller.selectionEnd, caret)
        input.enabled = false
        editor.insert(4, "3")
        compare(input.edits, ["arm2"], "a disabled field reports nothing")
    }

    function test_numberFieldSavesOnlyWholeNumbersOfZeroOrMore() {
        const input = createTemporaryObject(numberField, window.contentItem, { number: 30 })
        compare(input.controller.text, "30")
        const editor = findChild(input, "number-input")
        editor.insert(2, "0")
        compare(input.saved, [300])
        editor.insert(0, "-")
        compare(input.saved, [300], "a negative number is not saved")
        compare(input.controller.text, "-300", "what was typed stays")
        editor.remove(0, 4)
        editor.insert(0, "abc")
        compare(input.saved, [300], "text is not saved")
        input.number = 60 // the profile's value comes back
        compare(input.controller.text, "60")
    }

    function test_sectionOpensAtOnceWithReducedMotionAndOnlyOpensByItsFlag() {
        const s = createTemporaryObject(section, window.contentItem)
        const body = findChild(s, "lerobot-advanced-settings-body")
        verify(OrvexAccessibility.reduceNonEssentialMotion)
        compare(s.expanded, false)
        compare(body.height, 0)
        s.toggle()
        compare(s.expanded, true)
        compare(body.height, 92, "no animation: open at once")
        s.toggle()
        compare(body.height, 0)
        s.initiallyExpanded = true
        compare(s.expanded, true)
        s.initiallyExpanded = false
        compare(s.expanded, true, "the flag never closes it")
        mouseClick(findChild(s, "lerobot-advanced-settings-header"))
        compare(s.expanded, false)
    }

    // While the recorder runs the step's stop is the safe one, then the forced one; it
    // goes to the step, which tells them apart.
    function test_recordStepStopsTheRecorderSafelyFirst() {
        const step = createTemporaryObject(recordStep, window.contentItem)
        let stops = 0
        step.record = ({ view: { busy: true, recorderActive: true, stopLabel: "安全结束并保存", status: "正在录制第 2 条示范。" },
                         stop: () => { stops += 1 } })
        const stop = findChild(findChild(step, "lerobot-record-step-feedback"), "lerobot-task-stop")
        verify(stop.visible)
        compare(stop.label, "安全结束并保存")
        stop.onPressed()
        compare(stops, 1)
        step.record = ({ view: { busy: true, recorderActive: true, stopLabel: "强制停止" }, stop: () => { stops += 1 } })
        compare(stop.label, "强制停止")
        step.record = ({ view: { busy: true, recorderActive: false, status: "正在检查数据采集的保存空间…" },
                         stop: () => { stops += 1 } })
        compare(stop.label, "停止")
    }
}
