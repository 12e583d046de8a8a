import QtQuick
import QtTest
import OrvexDeck

// The composer's small views as a person meets them: attachment chips with and without
// their remove button and a corrupt picture, the reasoning track's keys at its ends,
// and the top level's effect.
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
