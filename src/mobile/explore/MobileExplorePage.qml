import QtQuick
import OrvexDeck

// The explore tab: the large-title header, the featured card and the forum's latest
// topics ("来自社区"), in a page that always scrolls. Pulling it down reloads the feed
// with the look's own refresh control, shown until the load has ended; a pull during a
// load starts nothing (the controller runs one load at a time).
Rectangle {
    id: page

    property bool isIOS: false
    property ExploreFeedController controller: null
    property var onAccount: null
    property var onOpenItem: null
    // Room kept under the content for a tab bar floating above it.
    property real bottomInset: 0

    readonly property var items: controller ? controller.items : []
    readonly property bool loading: controller !== null && controller.loading

    objectName: "mobile-explore"
    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.pageBackground

    function refresh() {
        if (controller)
            controller.load()
    }

    Flickable {
        id: scroll
        objectName: "mobile-explore-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height + 1, content.implicitHeight + page.bottomInset + 24)
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: content
            width: scroll.width
            spacing: 0

            MobileLargeTitleHeader {
                width: parent.width
                isIOS: page.isIOS
                title: "探索"
                onAccount: page.onAccount
                accountButtonName: "mobile-explore-account-button"
            }
            Item { width: 1; height: 10 }
            ExploreHeroCard {
                x: 16
                width: parent.width - 32
                visible: page.items.length > 0
                isIOS: page.isIOS
                item: page.items.length > 0 ? page.items[0] : ({})
                onOpen: page.onOpenItem
            }
            Item { width: 1; height: 24; visible: page.items.length >= 2 }
            Text {
                objectName: "mobile-explore-from-community"
                x: 20
                visible: page.items.length >= 2
                text: "来自社区"
                font.pixelSize: 20
                font.weight: Font.Bold
                color: MobileTheme.material.tokens.textPrimary
            }
            Item { width: 1; height: 10; visible: page.items.length >= 2 }
            ExploreListCard {
                x: 16
                width: parent.width - 32
                visible: page.items.length >= 2
                isIOS: page.isIOS
                items: page.items.slice(1)
                onOpenItem: page.onOpenItem
            }
        }
    }

    MobilePullToRefresh {
        objectName: "mobile-explore-refresh"
        anchors.fill: parent
        isIOS: page.isIOS
        flickable: scroll
        busy: page.loading
        onRefresh: page.refresh()
    }
}
