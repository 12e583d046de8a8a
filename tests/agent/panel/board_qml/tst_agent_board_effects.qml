import QtQuick
import QtQuick.Window
import QtTest
import OrvexDeck

// The board agent's effects on their own: the success check (drawn at once without
// animations, gone after 1.7 s), the spotlight following its card and redrawing only
// when the card moved, and the waits of the strands (the conversation settling, the
// flights), which end by themselves.
TestCase {
    id: testCase
    name: "AgentBoardEffects"
    when: windowShown

    Window {
        id: window
        width: 600
        height: 400
        visible: true
    }

    Component {
        id: celebrationComponent
        AgentFlashSuccessCelebration { width: 200; height: 80 }
    }
    Component {
        id: spotlightComponent
        AgentFlashSpotlight { width: 600; height: 400 }
    }
    Component {
        id: sendFlightComponent
        AgentStrandsFlight { width: 600; height: 400 }
    }
    Component {
        id: morphFlightComponent
        AgentStrandsMorphFlight { width: 600; height: 400 }
    }
    Component {
        id: settleComponent
        AgentThreadSettleWait {}
    }
    // A conversation list as the wait reads it.
    Component {
        id: listComponent
        QtObject {
            property real contentY: 0
            property real contentHeight: 900
            property bool visible: true
        }
    }
    // Scrolls the list by one pixel each frame.
    Component {
        id: scrollerComponent
        FrameAnimation {
            property var list: null
            running: true
            onTriggered: list.contentY += 1
        }
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
    }

    function named(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = named(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_the_check_rises_and_draws_itself_then_fades() {
        const celebration = createTemporaryObject(celebrationComponent, window.contentItem)
        const check = named(celebration, "agent-flash-check")
        verify(check)
        // It starts below, turned and undrawn, and ends upright and drawn.
        verify(check.progress < 0.5)
        tryCompare(check, "progress", 1, 2000)
        compare(check.rotation, 0)
        compare(check.y, (celebration.height - check.height) / 2)
        tryVerify(() => celebration.hidden, 3000)
        tryCompare(celebration, "opacity", 0, 2000)
    }

    function test_without_animations_the_check_shows_drawn_at_once_and_goes_without_a_fade() {
        OrvexPlatformSettings.disableAnimations = true
        const celebration = createTemporaryObject(celebrationComponent, window.contentItem)
        const check = named(celebration, "agent-flash-check")
        compare(check.progress, 1)
        compare(check.rotation, 0)
        compare(check.opacity, 1)
        tryVerify(() => celebration.hidden, 3000)
        compare(celebration.opacity, 0, "no fade without animations")
    }

    function test_the_spotlight_follows_its_card_and_redraws_only_when_it_moved() {
        let card = Qt.rect(100, 50, 200, 80)
        const spotlight = createTemporaryObject(spotlightComponent, window.contentItem,
                                                { active: false, cardRect: () => card })
        tryCompare(spotlight, "visible", false)
        const scrim = named(spotlight, "agent-flash-spotlight-scrim")
        let paints = 0
        scrim.paint.connect(() => paints += 1)
        spotlight.active = true
        tryVerify(() => spotlight.hole !== null)
        compare(spotlight.hole.x, 100)
        tryVerify(() => paints >= 1, 2000, "the hole is drawn once found")
        wait(100) // the picture asked for when the hole was found
        paints = 0
        wait(150) // frames pass with the card still: no new picture
        compare(paints, 0)
        card = Qt.rect(100, 20, 200, 80) // the list scrolled
        tryVerify(() => spotlight.hole.y === 20)
        tryVerify(() => paints >= 1)
        // The card gone: the hole stays where it was.
        card = null
        wait(50)
        compare(spotlight.hole.y, 20)
        spotlight.active = false
        tryCompare(spotlight, "opacity", 0, 2000)
        tryCompare(spotlight, "visible", false)
    }

    function test_a_send_flight_whose_message_never_shows_gives_up_after_forty_frames() {
        let done = 0
        const flight = createTemporaryObject(sendFlightComponent, window.contentItem,
                                             { startRect: Qt.rect(10, 10, 84, 84), target: () => null,
                                               onDone: () => done += 1 })
        tryCompare(flight, "finished", true, 5000)
        compare(done, 1)
        compare(flight.misses, 41)
        compare(flight.t, 0, "it never flew")
    }

    function test_a_send_flight_flies_once_its_target_appears_and_ends_there() {
        let target = null
        let done = 0
        const flight = createTemporaryObject(sendFlightComponent, window.contentItem,
                                             { startRect: Qt.rect(10, 10, 150, 150), startSize: 1.5, startSpread: 22,
                                               target: () => target, onDone: () => done += 1 })
        wait(50)
        verify(flight.t === 0)
        target = Qt.rect(300, 200, 84, 84)
        tryCompare(flight, "finished", true, 4000)
        compare(done, 1)
        const view = named(flight, "agent-strands-flight-view")
        compare(view.x, 300)
        compare(view.width, 84)
    }

    function test_a_card_flight_without_a_card_gives_up_after_ninety_polls() {
        let done = 0
        const flight = createTemporaryObject(morphFlightComponent, window.contentItem,
                                             { startRect: Qt.rect(10, 300, 84, 84), target: () => null,
                                               onDone: () => done += 1 })
        tryCompare(flight, "finished", true, 6000)
        compare(done, 1)
        compare(flight.polls, 91)
        compare(flight.started, false)
    }

    function test_a_card_flight_waits_for_a_moving_card_at_most_ninety_one_polls() {
        let y = 0
        const flight = createTemporaryObject(morphFlightComponent, window.contentItem,
                                             { startRect: Qt.rect(10, 300, 84, 84),
                                               target: () => { y += 1; return Qt.rect(300, y, 200, 80) } })
        tryCompare(flight, "started", true, 6000)
        compare(flight.polls, 91)
        tryCompare(flight, "finished", true, 3000)
        const view = named(flight, "agent-strands-morph-view")
        compare(view.width, 200, "it ends as the ring around the card")
    }

    function test_a_card_flight_starts_once_the_card_stood_still_three_polls() {
        const flight = createTemporaryObject(morphFlightComponent, window.contentItem,
                                             { startRect: Qt.rect(10, 300, 84, 84),
                                               target: () => Qt.rect(300, 40, 200, 80) })
        tryCompare(flight, "started", true, 3000)
        compare(flight.polls, 4, "the first reading has nothing to compare with")
    }

    function test_the_thread_settles_after_three_still_frames() {
        const list = createTemporaryObject(listComponent, testCase)
        const wait = createTemporaryObject(settleComponent, testCase, { list: list })
        let settledFor = ""
        wait.settled.connect(id => settledFor = id)
        wait.begin("fw_a")
        tryCompare(wait, "running", false, 3000)
        compare(settledFor, "fw_a")
        compare(wait.frames, 3, "the first reading has nothing to compare with")
    }

    function test_a_thread_that_keeps_scrolling_settles_at_the_sixty_first_frame() {
        const list = createTemporaryObject(listComponent, testCase)
        createTemporaryObject(scrollerComponent, testCase, { list: list })
        const wait = createTemporaryObject(settleComponent, testCase, { list: list })
        let settled = 0
        wait.settled.connect(() => settled += 1)
        wait.begin("fw_b")
        tryCompare(wait, "running", false, 6000)
        compare(settled, 1)
        compare(wait.frames, 61)
    }

    function test_without_a_shown_list_the_thread_counts_as_still() {
        const hidden = createTemporaryObject(listComponent, testCase, { visible: false })
        const wait = createTemporaryObject(settleComponent, testCase, { list: hidden })
        wait.begin("fw_c")
        tryCompare(wait, "running", false, 3000)
        compare(wait.frames, 2)
    }
}
