import QtQuick
import QtTest
import OrvexDeck

Item {
    id: root
    width: 600
    height: 200

    Component {
        id: strandsView
        OrvexStrands { width: 288; height: 96 }
    }

    TestCase {
        name: "Strands"

        function cleanup() {
            OrvexPlatformSettings.disableAnimations = false
            OrvexPlatformSettings.highContrast = false
        }

        function loaded() {
            const probe = createTemporaryObject(strandsView, root)
            tryCompare(OrvexStrandsEngine, "loaded", true)
            return probe
        }

        function test_a_still_frame_while_animations_are_disabled() {
            const view = loaded()
            OrvexPlatformSettings.disableAnimations = true
            compare(view.time, 1.6)
            compare(view.ticking, false)
            wait(50)
            compare(view.time, 1.6)

            OrvexPlatformSettings.disableAnimations = false
            compare(view.ticking, true)
            verify(view.time !== 1.6)
        }

        function test_views_created_apart_share_the_clock() {
            const first = loaded()
            wait(120)
            const second = createTemporaryObject(strandsView, root)
            // The later view starts from the shared clock, not from zero.
            verify(second.time >= 0.1)
            tryVerify(function() { return Math.abs(first.time - second.time) < 0.05 })
        }

        // The effect's vectors as the shader reads them: size, clock, parameter, colours.
        function test_the_effect_reads_each_frame_and_every_input() {
            const view = loaded()
            let effect = null
            for (let i = 0; i < view.children.length; ++i)
                if (view.children[i].u0 !== undefined)
                    effect = view.children[i]
            verify(effect, "the shader effect")
            compare(effect.u0.x, 288)
            compare(effect.u0.y, 96)
            compare(effect.u0.w, 3)
            fuzzyCompare(effect.u0.z, view.time, 0.001)
            const first = effect.u0.z
            tryVerify(() => effect.u0.z > first, 1000, "a running view writes each frame's clock")

            view.width = 100
            view.integerParameter = 5
            view.colors = ["#ff0000"]
            compare(effect.u0.x, 100)
            compare(effect.u0.w, 5)
            compare(effect.u1.x, 1, "one colour")
            compare(effect.u6.x, 1)
            compare(effect.u6.y, 0)

            OrvexPlatformSettings.disableAnimations = true
            fuzzyCompare(effect.u0.z, 1.6, 0.001)
        }

        function test_glass_background_is_opaque_with_high_contrast() {
            const glass = createTemporaryQmlObject("import OrvexDeck; OrvexGlassBackground {}", root)
            verify(glass.color.a < 0.6)
            OrvexPlatformSettings.highContrast = true
            compare(glass.color.a, 1)
        }

        function test_warm_up_stays_empty_under_the_test_runner() {
            const warmUp = createTemporaryQmlObject("import OrvexDeck; OrvexStartupWarmUp {}", root)
            tryCompare(OrvexStrandsEngine, "loaded", true)
            wait(50)
            compare(warmUp.framesLeft, 0)
            compare(warmUp.width, 0)
            compare(warmUp.height, 0)
        }
    }
}
