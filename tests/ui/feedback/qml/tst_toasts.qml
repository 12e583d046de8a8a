import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root
    width: 800
    height: 600

    Item {
        id: layer
        anchors.fill: parent
    }

    TestCase {
        name: "Toasts"

        function init() { OrvexToasts.overlay = layer }
        function cleanup() {
            if (OrvexToasts.current)
                OrvexToasts.dismiss(OrvexToasts.current)
            OrvexToasts.overlay = null
            OrvexPlatformSettings.disableAnimations = false
            wait(0)
        }

        function child(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = child(c, name)
                if (found)
                    return found
            }
            return null
        }

        function test_a_new_toast_replaces_the_one_on_screen_at_once() {
            OrvexToasts.show("第一条", OrvexToastTone.Neutral, 10000)
            const first = OrvexToasts.current
            verify(first)
            OrvexToasts.show("第二条", OrvexToastTone.Success, 10000)
            const second = OrvexToasts.current
            verify(second !== first)
            compare(second.message, "第二条")
            // Only one toast is in the overlay: the first went without its exit motion.
            wait(0)
            let toasts = 0
            for (let i = 0; i < layer.children.length; ++i)
                if (layer.children[i].objectName === "orvex-toast")
                    ++toasts
            compare(toasts, 1)
            // The second plays its entry.
            tryCompare(second, "progress", 1)
        }

        function test_a_toast_stays_for_its_duration_then_leaves() {
            OrvexToasts.show("已保存", OrvexToastTone.Success, 1500)
            const toast = OrvexToasts.current
            tryCompare(toast, "progress", 1)
            compare(toast.closing, false, "still within its duration")
            tryCompare(OrvexToasts, "current", null, 5000)
        }

        function test_without_animations_it_shows_and_goes_without_motion() {
            OrvexPlatformSettings.disableAnimations = true
            OrvexToasts.show("网络已断开", OrvexToastTone.Error, 1500)
            const toast = OrvexToasts.current
            compare(toast.progress, 1)
            compare(child(toast, "orvex-toast-card").opacity, 1)
            wait(100)
            verify(OrvexToasts.current === toast, "it still stays for its whole duration")
            tryCompare(OrvexToasts, "current", null, 5000)
        }

        function test_long_messages_stay_within_430_and_three_lines() {
            OrvexPlatformSettings.disableAnimations = true
            OrvexToasts.show("很长的消息".repeat(60), OrvexToastTone.Warning, 10000)
            const card = child(OrvexToasts.current, "orvex-toast-card")
            verify(card.width <= 430)
            const label = child(OrvexToasts.current, "orvex-toast-message")
            compare(label.lineCount, 3)
            verify(label.truncated)
        }

        function test_no_overlay_shows_nothing() {
            OrvexToasts.overlay = null
            OrvexToasts.show("无处显示")
            compare(OrvexToasts.current, null)
        }
    }
}
