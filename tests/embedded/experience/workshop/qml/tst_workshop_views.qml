import QtQuick
import QtTest
import OrvexDeck

// The workshop's small views on their own: the like control's label and callback, the
// poster card's keys and busy state, and the offline panel (no token: the notice, no
// list).
TestCase {
    id: testCase
    name: "WorkshopViews"
    when: windowShown

    property int likes: 0
    property int opens: 0

    Window {
        id: window
        width: 900
        height: 700
        visible: true
    }

    Component {
        id: likeControl
        WorkshopLikeControl {}
    }
    Component {
        id: posterCard
        WorkshopPosterCard {
            width: 293
            height: 311.75
        }
    }
    Component {
        id: offlinePanel
        EmbeddedWorkshopPanel {
            width: 800
            height: 600
        }
    }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_likeControlLabelsAndTaps() {
        const inert = createTemporaryObject(likeControl, window.contentItem, { likes: 3, liked: true })
        compare(inert.semanticLabel, "取消点赞，当前 3")
        verify(!inert.interactive)
        const active = createTemporaryObject(likeControl, window.contentItem,
                                             { likes: 0, liked: false, onTap: () => testCase.likes++ })
        compare(active.semanticLabel, "点赞，当前 0")
        mouseClick(active)
        compare(testCase.likes, 1)
    }

    function test_posterCardOpensUnlessBusy() {
        const firmware = { id: "fw1", name: "呼吸灯", description: "社区用户发布的固件", username: "ada",
                           chipLabel: "ESP32", likes: 2, liked: false, dimmed: false, coverId: "", icon: 0xE0A9 }
        const card = createTemporaryObject(posterCard, window.contentItem,
                                           { firmware: firmware, onOpen: () => testCase.opens++ })
        compare(card.objectName, "workshop-firmware-fw1")
        compare(card.semanticLabel, "查看社区固件 呼吸灯")
        verify(findNamed(card, "workshop-author-fw1") !== null)
        verify(findNamed(card, "workshop-card-like-fw1") !== null)
        mouseClick(card, 40, 40)
        compare(testCase.opens, 1)
        card.busy = true
        mouseClick(card, 40, 40)
        compare(testCase.opens, 1, "a busy card does not open")
    }

    function test_offlinePanelShowsTheNotice() {
        const panel = createTemporaryObject(offlinePanel, window.contentItem)
        const notice = findNamed(panel, "workshop-offline-notice")
        verify(notice !== null)
        verify(notice.visible)
        compare(panel.title, "创意工坊")
        verify(!panel.controller.signedIn)
        compare(panel.controller.loading, false)
    }
}
