import QtQuick
import QtTest
import OrvexDeck

// The workbench controls report through their callbacks and show what their owner
// passes back.
TestCase {
    id: testCase
    name: "WorkbenchControls"
    when: windowShown

    property var reported: []
    property bool toggleValue: false
    property bool toggleActive: true
    property bool pillBusy: false
    property int segment: 0
    property bool hoverableEnabled: true

    Window {
        id: window
        width: 700
        height: 600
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
            WorkbenchToggle {
                id: toggle
                value: testCase.toggleValue
                onChanged: testCase.toggleActive ? (v => testCase.reported.push(v)) : null
            }
            WorkbenchHoverable {
                id: secondaryOnly
                width: 120
                height: 40
                onSecondaryTapDown: point => testCase.reported.push(point)
                semanticLabel: "卡片"
                Rectangle { anchors.fill: parent; color: secondaryOnly.hovered ? "orange" : "gray" }
            }
            WorkbenchHoverable {
                id: inert
                width: 120
                height: 40
                enabled: testCase.hoverableEnabled
                semanticLabel: "空"
                Rectangle { anchors.fill: parent; color: inert.hovered ? "orange" : "gray" }
            }
            WorkbenchPillButton {
                id: pill
                label: "连接"
                icon: 0xE18F
                busy: testCase.pillBusy
                onPressed: () => testCase.reported.push("pill")
            }
            WorkbenchSegmentedSlider {
                id: segmented
                selectedIndex: testCase.segment
                segmentWidth: 96
                segments: [
                    { label: "关节", icon: 0xE0D3 },
                    { label: "坐标", icon: 0xE18F },
                    { label: "动作", icon: 0xE09E },
                ]
                onChanged: i => testCase.reported.push(i)
            }
            WorkbenchSectionHeader {
                id: header
                width: 400
                title: "设备"
                actionLabel: "全部"
            }
            WorkbenchGroupedList {
                id: group
                width: 400
                WorkbenchListRow {
                    icon: 0xE0D3; title: "蓝牙"; subtitle: "已关闭"
                    trailing: Component { WorkbenchToggle { objectName: "plain-row-toggle"; onChanged: v => testCase.reported.push("plain " + v) } }
                }
                WorkbenchListRow {
                    icon: 0xE18F; title: "Wi-Fi"; onTap: () => testCase.reported.push("row")
                    trailing: Component { WorkbenchToggle { objectName: "tapped-row-toggle"; onChanged: v => testCase.reported.push("tapped " + v) } }
                }
                WorkbenchListRow { icon: 0xE09E; title: "相机"; selected: true }
            }
        }
    }

    function init() {
        reported = []
        toggleValue = false
        toggleActive = true
        pillBusy = false
        segment = 0
        hoverableEnabled = true
        OrvexPlatformSettings.disableAnimations = false
        window.requestActivate()
        tryVerify(() => window.active)
        focusHolder.forceActiveFocus()
    }

    function test_toggle_reports_the_negated_value_and_its_state_in_words() {
        compare(toggle.Accessible.name, "开关，已关闭")
        mouseClick(toggle)
        compare(reported, [true])
        compare(toggle.value, false, "the owner decides")
        toggleValue = true
        compare(toggle.Accessible.name, "开关，已开启")
        const knob = findChild(toggle, "workbench-toggle-knob")
        tryCompare(knob, "x", 40 - 3 - 18)
        toggle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(reported, [true, false])
    }

    function test_toggle_without_callback_is_dimmed_and_still_reports_its_state_data() {
        return [
            { tag: "on", value: true, alpha: 0.4, name: "开关，已开启" },
            { tag: "off", value: false, alpha: 0.15, name: "开关，已关闭" },
        ]
    }
    function test_toggle_without_callback_is_dimmed_and_still_reports_its_state(data) {
        OrvexPlatformSettings.disableAnimations = true
        toggleActive = false
        toggleValue = data.value
        verify(!toggle.enabled)
        compare(toggle.Accessible.name, data.name)
        const track = findChild(toggle, "workbench-toggle-track")
        fuzzyCompare(track.color.a, data.alpha, 0.01)
        mouseClick(toggle)
        compare(reported, [])
    }

    function test_hoverable_with_only_a_secondary_callback_is_interactive() {
        verify(secondaryOnly.interactive)
        mouseMove(secondaryOnly, 10, 10)
        tryVerify(() => secondaryOnly.hovered)
        mouseClick(secondaryOnly, 30, 12, Qt.RightButton)
        compare(reported.length, 1)
        const at = secondaryOnly.mapToItem(null, 30, 12)
        compare(reported[0].x, at.x)
        compare(reported[0].y, at.y)
        secondaryOnly.tapTarget.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(reported.length, 1, "Enter does nothing without onTap")
    }

    function test_hoverable_without_callbacks_is_inert() {
        verify(!inert.interactive)
        mouseMove(inert, 10, 10)
        wait(20)
        verify(!inert.hovered, "no hover look")
        verify(!inert.tapTarget.enabled, "reported as a disabled button")
        compare(inert.tapTarget.Accessible.role, Accessible.Button)
        inert.tapTarget.forceActiveFocus()
        verify(!inert.tapTarget.activeFocus, "cannot take focus")
    }

    function test_busy_pill_shows_the_spinner_and_ignores_input() {
        verify(findChild(pill, "workbench-pill-icon").visible)
        verify(!findChild(pill, "workbench-pill-spinner").visible)
        mouseClick(pill)
        compare(reported, ["pill"])
        pillBusy = true
        verify(findChild(pill, "workbench-pill-spinner").visible)
        verify(!findChild(pill, "workbench-pill-icon").visible)
        const accent = OrvexTheme.palette.accent
        tryCompare(findChild(pill, "workbench-pill-background"), "color", Qt.rgba(accent.r, accent.g, accent.b, 0.4))
        mouseClick(pill)
        pill.tapTarget.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(reported, ["pill"])
    }

    function test_segmented_slider_reports_every_tap_and_moves_with_its_owner() {
        compare(segmented.width, 3 * 96 + 6)
        mouseClick(findChild(segmented, "workbench-segment-0"))
        mouseClick(findChild(segmented, "workbench-segment-2"))
        compare(reported, [0, 2], "the selected segment reports too")
        const thumb = findChild(segmented, "workbench-segmented-thumb")
        compare(thumb.x, 3)
        segment = 2
        tryCompare(thumb, "x", 3 + 2 * 96)
    }

    function test_section_header_action_needs_label_and_callback() {
        const action = findChild(header, "workbench-section-action")
        verify(!action.visible, "a label without a callback shows the title alone")
        header.onAction = () => testCase.reported.push("all")
        verify(action.visible)
        mouseClick(action)
        compare(reported, ["all"])
        header.onAction = null
    }

    function test_grouped_list_draws_dividers_between_rows_only() {
        const dividers = []
        for (let i = 0; i < group.children.length; ++i) {
            if (group.children[i].objectName === "workbench-grouped-divider")
                dividers.push(group.children[i])
        }
        compare(dividers.length, 2)
        compare(dividers[0].x, 62)
        compare(dividers[0].width, 400 - 62)
    }

    function test_list_rows_show_hover_only_with_a_callback() {
        const rows = group.rows
        const plain = findChild(group, "workbench-list-row-subtitle")
        verify(plain.visible)
        verify(!rows[0].interactive)
        verify(rows[1].interactive)
        mouseClick(rows[1])
        compare(reported, ["row"])
    }

    function test_a_rows_trailing_control_takes_its_own_clicks() {
        // Without a tap of its own the row must not disable its trailing control; with one,
        // the row must not take the control's clicks.
        mouseClick(findChild(group, "plain-row-toggle"))
        mouseClick(findChild(group, "tapped-row-toggle"))
        compare(reported, ["plain true", "tapped true"])
    }
}
