import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root

    Window {
        id: window
        width: 400
        height: 120
        visible: true

        OrvexMacWindowControls {
            id: controls
            x: 30
            y: 36
        }
        OrvexMacWindowDragArea {
            id: dragArea
            width: 400
            height: 50
        }
    }

    TestCase {
        name: "WindowControls"
        when: windowShown

        function cleanup() {
            OrvexPlatformSettings.disableAnimations = false
            dragArea.width = 400
        }

        function child(parentItem, name) {
            for (let i = 0; i < parentItem.children.length; ++i) {
                const c = parentItem.children[i]
                if (c.objectName === name)
                    return c
                const found = child(c, name)
                if (found)
                    return found
            }
            return null
        }

        function test_buttons_layout_and_labels() {
            compare(controls.width, 69)
            compare(controls.height, 24)
            const keys = ["orvex-mac-close", "orvex-mac-minimize", "orvex-mac-zoom"]
            const labels = ["关闭窗口", "最小化窗口", "缩放窗口"]
            for (let i = 0; i < keys.length; ++i) {
                const cell = child(controls, keys[i])
                verify(cell, keys[i])
                compare(cell.width, 23)
                compare(cell.x, 23 * i)
                compare(cell.Accessible.name, labels[i])
            }
        }

        function test_only_the_hovered_button_shows_its_glyph_at_once_without_animations() {
            OrvexPlatformSettings.disableAnimations = true
            const zoom = child(controls, "orvex-mac-zoom")
            const close = child(controls, "orvex-mac-close")
            mouseMove(window.contentItem, 30 + 46 + 11, 36 + 12)
            tryCompare(zoom, "hovered", true)
            compare(child(zoom, "glyph").opacity, 0.68)
            compare(child(close, "glyph").opacity, 0)
            mouseMove(window.contentItem, 300, 100)
            tryCompare(zoom, "hovered", false)
            compare(child(zoom, "glyph").opacity, 0)
        }

        function test_drag_surfaces_leave_the_button_zone_free_data() {
            return [
                { tag: "full width", width: 400, left: 22, rightShown: true, rightX: 107, rightWidth: 293 },
                { tag: "narrower than 22", width: 15, left: 15, rightShown: false },
                { tag: "narrower than 107", width: 80, left: 22, rightShown: false },
                { tag: "exactly 107", width: 107, left: 22, rightShown: false },
            ]
        }

        function test_drag_surfaces_leave_the_button_zone_free(data) {
            dragArea.width = data.width
            const left = child(dragArea, "leftDragSurface")
            const right = child(dragArea, "rightDragSurface")
            compare(left.visible, true)
            compare(left.width, data.left)
            compare(right.visible, data.rightShown)
            if (data.rightShown) {
                compare(right.x, data.rightX)
                compare(right.width, data.rightWidth)
            }
        }
    }
}
