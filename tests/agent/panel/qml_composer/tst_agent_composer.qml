import QtQuick
import QtTest
import OrvexDeck

// The composer's small views as a person meets them: attachment chips with and without
// their remove button and a corrupt picture, the reasoning track's keys and assistive
// actions at its ends, the top level's effect, the send icon's cross-fade, the context
// ring rising from empty and turning, and the surface's shadow.
TestCase {
    id: testCase
    name: "AgentComposerViews"
    when: windowShown
    width: 400
    height: 300
    visible: true

    function named(root, name) {
        if (!root)
            return null
        if (root.objectName === name && root.visible)
            return root
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = named(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    Component {
        id: chipView
        AgentAttachmentChip {}
    }

    Component {
        id: trackView
        AgentReasoningTrack {
            width: 230
            property var chosen: []
            efforts: [{ name: "low", label: "Low" }, { name: "medium", label: "Medium" }, { name: "high", label: "High" },
                      { name: "xHigh", label: "Xhigh" }, { name: "max", label: "Max" }, { name: "ultra", label: "Ultra" }]
            onSelect: i => { chosen.push(i); index = i; maxed = i === efforts.length - 1 }
        }
    }

    Component {
        id: sendButtonView
        AgentComposerSendButton {}
    }

    Component {
        id: ringView
        AgentContextRing { ratio: 0.5 }
    }

    Component {
        id: composerView
        AgentComposer { width: 400; height: 200 }
    }

    function cleanup() {
        OrvexPlatformSettings.disableAnimations = false
        OrvexPlatformSettings.accessibleNavigation = false
    }

    function test_trackAssistiveActionsStepOneLevelAndStopAtTheEnds() {
        const track = createTemporaryObject(trackView, testCase, { index: 2 })
        track.Accessible.increaseAction()
        compare(track.index, 3)
        track.Accessible.decreaseAction()
        track.Accessible.decreaseAction()
        compare(track.chosen, [3, 2, 1])
        track.index = 5
        track.Accessible.increaseAction()
        track.index = 0
        track.Accessible.decreaseAction()
        compare(track.chosen, [3, 2, 1], "nothing past either end")
    }

    function test_sendIconLeavesAsTheNewOneArrives() {
        const button = createTemporaryObject(sendButtonView, testCase)
        const incoming = named(button, "agent-composer-send-icon")
        const outgoing = findChild(button, "agent-composer-send-icon-outgoing")
        verify(incoming !== null && outgoing !== null)
        compare(outgoing.opacity, 0, "nothing leaves before a change")
        const before = incoming.text
        // The icon and the key change together, in whichever order their bindings land.
        incoming.text = "X"
        incoming.key = "running-false-true"
        compare(outgoing.text, before, "the leaving icon is the one shown before")
        verify(outgoing.opacity > 0.9)
        tryVerify(() => outgoing.opacity > 0.05 && outgoing.opacity < 0.95, 300, "it fades")
        tryVerify(() => outgoing.opacity === 0 && outgoing.scale === 0.5 && incoming.opacity === 1, 1000)
        compare(incoming.scale, 1)

        OrvexPlatformSettings.disableAnimations = true
        incoming.key = "idle-false-false"
        compare(outgoing.opacity, 0, "no cross-fade without animations")
        compare(incoming.opacity, 1)
    }

    function test_ringRisesFromEmptyWhenFirstShown_data() {
        return [
            { tag: "animated", disable: false, reduce: false, hidden: false, animates: true },
            { tag: "created hidden, then shown", disable: false, reduce: false, hidden: true, animates: true },
            { tag: "non-essential motion reduced", disable: false, reduce: true, hidden: false, animates: true },
            { tag: "animations disabled", disable: true, reduce: false, hidden: false, animates: false },
        ]
    }

    function test_ringRisesFromEmptyWhenFirstShown(data) {
        OrvexPlatformSettings.disableAnimations = data.disable
        OrvexPlatformSettings.accessibleNavigation = data.reduce
        const ring = createTemporaryObject(ringView, testCase, { visible: !data.hidden })
        const paint = findChild(ring, "agent-context-ring-paint")
        if (data.hidden) {
            wait(300)
            compare(paint.progress, 0, "nothing is drawn before the ring shows")
            ring.visible = true
        }
        if (data.animates) {
            verify(paint.progress < 0.5)
            tryVerify(() => paint.progress > 0 && paint.progress < 0.5, 260, "it climbs")
        }
        tryCompare(paint, "progress", 0.5, 1000)
        ring.ratio = 0.25
        if (data.animates)
            verify(paint.progress > 0.25, "later changes animate from where it stands")
        tryCompare(paint, "progress", 0.25, 1000)
    }

    function test_compressingRingTurnsUnlessMotionIsReduced() {
        OrvexPlatformSettings.accessibleNavigation = true
        const ring = createTemporaryObject(ringView, testCase, { status: 3 })
        const paint = findChild(ring, "agent-context-ring-paint")
        wait(200)
        compare(paint.rotation, 0, "still while motion is reduced")
        OrvexPlatformSettings.accessibleNavigation = false
        tryVerify(() => paint.rotation > 0, 1000, "turns once reduced motion is off, with no new usage")
        ring.status = 0
        tryCompare(paint, "rotation", 0, 1000)
    }

    function test_surfaceShadowLiesUnderTheSurface() {
        const composer = createTemporaryObject(composerView, testCase)
        const surface = findChild(composer, "agent-composer-surface")
        const shadow = findChild(composer, "agent-composer-shadow")
        verify(surface !== null && shadow !== null)
        const at = surface.mapToItem(composer, 0, 0)
        compare(shadow.x, at.x)
        compare(shadow.y, at.y + 8)
        compare(shadow.width, surface.width)
        compare(shadow.height, surface.height)
    }

    function test_chipRemovesOnlyWhenAsked() {
        let removed = 0
        const withRemove = createTemporaryObject(chipView, testCase, {
            attachment: { id: "a1", name: "talker.py", sizeText: "1.5 KB", thumbnail: "", isRemoteFile: false },
            onRemove: () => ++removed })
        const button = named(withRemove, "agent-attachment-remove-a1")
        verify(button !== null)
        mouseClick(button)
        compare(removed, 1)
        verify(withRemove.width <= 220)

        const sent = createTemporaryObject(chipView, testCase, {
            attachment: { id: "a2", name: "talker.py", sizeText: "1.5 KB", thumbnail: "", isRemoteFile: false } })
        compare(named(sent, "agent-attachment-remove-a2"), null, "a sent message's chip has no remove button")
    }

    function test_corruptPictureShowsAnIcon() {
        const chip = createTemporaryObject(chipView, testCase, {
            attachment: { id: "a3", name: "broken.png", sizeText: "10 B", thumbnail: "data:image/png;base64,AAAA",
                          isRemoteFile: false } })
        tryVerify(() => {
            const image = chip.children[0].children[0].children[0]
            return image.status === Image.Error && !image.visible
        }, 2000, "bytes that do not render give the image-off icon")
    }

    function test_trackKeysStopAtTheEnds() {
        const track = createTemporaryObject(trackView, testCase, { index: 0 })
        track.forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(track.chosen, [0], "Left at the first level stays there")
        keyClick(Qt.Key_End)
        compare(track.index, 5)
        keyClick(Qt.Key_Right)
        compare(track.index, 5, "Right at the last level stays there")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Home)
        compare(track.chosen, [0, 5, 5, 4, 0])
        verify(named(track, "agent-reasoning-option-xHigh") !== null)
    }

    function test_theTopLevelRevealsItsEffectAndLeavingFadesIt() {
        const track = createTemporaryObject(trackView, testCase, { index: 5, maxed: true })
        const paint = named(track, "agent-reasoning-track-effect")
        verify(paint !== null)
        tryVerify(() => paint.effectOpacity > 0.99 && paint.dots > 0.99, 3000)
        track.forceActiveFocus()
        keyClick(Qt.Key_Home)
        tryVerify(() => paint.dots < 0.01, 1000, "the dots come back at once")
        verify(paint.reveal > 0.5, "the reveal waits before it resets")
        tryVerify(() => paint.reveal === 0 && paint.effectOpacity < 0.01, 3000)
    }
}
