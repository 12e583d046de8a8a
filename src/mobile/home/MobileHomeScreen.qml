import QtQuick
import OrvexDeck

// What the phone shows after sign-in or offline use: the four tabs 探索, 产品, 社区 and
// 资料, each keeping its own pages and scroll position, under a tab bar drawn in-app
// (the Android navigation bar, or the iOS glass bar) or, on iOS, handed to a native
// shell. The home owns what the tabs share (MobileHomeController) and goes with it.
//
// iOS look: each tab is a navigator of its own ("ios-explore", ...) and pages are
// pushed on the selected tab's. Android look: pages are pushed on the phone root's
// navigator, over the tabs and the bar.
Item {
    id: home

    // The root state (signedIn, token, username, signOut(), backToLogin(), ...).
    property QtObject appState: null
    property bool isIOS: false
    // What every tab's account button does: a function taking the page's isIOS flag
    // (it may push a page with pushSectionPage). Null leaves the account button out.
    property var accountAction: null

    readonly property MobileHomeController controller: homeState
    readonly property MobileDevicesController devices: devicesState
    readonly property var tabNames: ["explore", "products", "community", "resources"]

    objectName: "mobile-home"

    MobileHomeController {
        id: homeState
        isIOS: home.isIOS
    }
    // The products tab's saved devices, loaded and checked from the start.
    MobileDevicesController {
        id: devicesState
        session: home.appState
        token: home.appState ? home.appState.token : ""
    }
    Component.onCompleted: {
        homeState.start()
        devicesState.start()
    }
    Component.onDestruction: devicesState.dispose()

    // The account action for a page of the given look, or null.
    function accountFor(isIOS) {
        return typeof accountAction === "function" ? () => home.accountAction(isIOS) : null
    }

    // The navigator of a tab (iOS look), or null.
    function tabNavigator(index) {
        if (!isIOS)
            return null
        const layer = tabs.pageAt(index)
        return layer && layer.mobileNavigator === true ? layer : null
    }

    // Pushes a page for a section: on iOS on the selected tab's navigator (else the
    // nearest one of `context`), on Android on the nearest navigator of `context` with
    // `androidRoute` (default the kit's cross-fade). The answer is a promise that
    // resolves with the page's result when it is popped.
    function pushSectionPage(component, properties, context, androidRoute) {
        if (isIOS) {
            const navigator = tabNavigator(homeState.selectedTab) || MobileNavigation.nearest(context || home)
            return navigator.pushPage(component, properties)
        }
        const navigator = MobileNavigation.nearest(context || home)
        return navigator.pushPage(component, properties, androidRoute)
    }

    function openExploreItem(item, context) {
        return pushSectionPage(articlePage, { isIOS: home.isIOS, item: item }, context)
    }

    Component {
        id: articlePage
        MobileExploreArticlePage {}
    }

    Component {
        id: explorePage
        MobileExplorePage {
            id: explore
            isIOS: home.isIOS
            controller: homeState.exploreFeed
            onAccount: home.accountFor(home.isIOS)
            onOpenItem: item => home.openExploreItem(item, explore)
            bottomInset: home.isIOS ? 90 : 0
        }
    }
    Component {
        id: productsPage
        MobileProductsPage {
            id: products
            isIOS: home.isIOS
            onAccount: home.accountFor(home.isIOS)
            devices: devicesState
            onAddDevice: () => home.pushSectionPage(deviceSetup, {
                isIOS: home.isIOS, deviceState: devicesState, bottomInset: home.isIOS ? 70 : 0 }, products)
            bottomInset: home.isIOS ? 90 : 0
        }
    }
    // Onboarding a new robot; the open login it ends with goes to the device state.
    Component {
        id: deviceSetup
        MobileDeviceSetupScreen {}
    }
    Component {
        id: deviceWorkspace
        MobileDeviceWorkspacePage {}
    }
    // A device opened from the products tab shows its workspace; the opening lasts
    // until the page has been popped.
    Connections {
        target: devicesState
        function onWorkspaceRequested(key) {
            const devices = devicesState
            home.pushSectionPage(deviceWorkspace, { isIOS: home.isIOS, devices: devices, deviceKey: key,
                                                   bottomInset: home.isIOS ? 70 : 0 }, home)
                .then(() => {
                    if (devices)
                        devices.reportWorkspaceClosed(key)
                })
        }
    }
    Component {
        id: communityPage
        MobileCommunityPortalPage {
            isIOS: home.isIOS
            controller: homeState.communityPortal
            onAccount: home.accountFor(home.isIOS)
        }
    }
    Component {
        id: resourcesPage
        MobileResourcePortalPage {
            isIOS: home.isIOS
            controller: homeState.resourcePortal
            onAccount: home.accountFor(home.isIOS)
            bottomInset: home.isIOS ? 90 : 0
        }
    }

    // The iOS look's tab views: a navigator per tab rooted at the tab's page.
    Component {
        id: exploreTab
        MobileNavigator { objectName: "ios-explore"; isIOS: true; initialItem: explorePage }
    }
    Component {
        id: productsTab
        MobileNavigator { objectName: "ios-products"; isIOS: true; initialItem: productsPage }
    }
    Component {
        id: communityTab
        MobileNavigator { objectName: "ios-community"; isIOS: true; initialItem: communityPage }
    }
    Component {
        id: resourcesTab
        MobileNavigator { objectName: "ios-resources"; isIOS: true; initialItem: resourcesPage }
    }

    OrvexFadeIndexedStack {
        id: tabs
        objectName: "mobile-home-tabs"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: home.isIOS ? parent.bottom : navigationBar.top
        index: homeState.selectedTab
        duration: 250
        maintainState: true
        pages: home.isIOS ? [exploreTab, productsTab, communityTab, resourcesTab]
                          : [explorePage, productsPage, communityPage, resourcesPage]
    }

    MobileLiquidGlassTabBar {
        id: glassBar
        visible: home.isIOS && !homeState.nativeTabBarActive
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 8
        height: 64
        backdrop: tabs
        currentIndex: homeState.selectedTab
        onTap: index => homeState.selectTab(index)
    }

    MobileNavigationBar {
        id: navigationBar
        visible: !home.isIOS
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: home.isIOS ? 0 : 72
        currentIndex: homeState.selectedTab
        onTap: index => homeState.selectTab(index)
    }

    Connections {
        target: homeState
        function onPopTabToFirstPage(index) {
            const navigator = home.tabNavigator(index)
            if (navigator)
                navigator.popToFirst()
        }
    }
}
