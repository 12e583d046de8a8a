import QtQuick
import OrvexDeck

// The 社区 tab: the forum in the embedded browser under its nine shortcut chips. The
// browser is made once, on the tab's first showing, at the controller's address of that
// moment; from then on the controller drives it (a chip loads into it) and follows it
// (pages browsed to on the forum move the selected chip).
MobileAdaptivePage {
    id: page

    property CommunityPortalController controller: null
    // Empty: the browser engine (tests may hand in a stand-in page).
    property url engineSource
    // Where the browser starts; fixed when the page is made.
    property url startUri: controller ? controller.currentUri : ""

    // Restyles the forum for a phone: its own sidebar, menu and title go, the content
    // takes the full width; links meant for new windows stay in this browser. The style
    // element is added once per document although the script runs after every load.
    readonly property string forumScript: "
(function () {
  if (!document.getElementById('orvexdeck-mobile-forum-content-style')) {
    var style = document.createElement('style');
    style.id = 'orvexdeck-mobile-forum-content-style';
    style.textContent =
      '.sidebar-wrapper, .sidebar-toggle-button, .d-header .hamburger-dropdown, .d-header .title { display: none !important; }' +
      '#main-outlet-wrapper, #main-outlet { width: 100% !important; max-width: none !important; }' +
      '#main-outlet { padding-inline: 14px !important; }' +
      '.d-header .wrap, .d-header .contents { width: 100% !important; max-width: none !important; }' +
      '.d-header .panel { margin-left: auto !important; }';
    (document.head || document.documentElement).appendChild(style);
  }
  document.querySelectorAll('a[target=\"_blank\"]').forEach(function (a) { a.setAttribute('target', '_self'); });
})();"

    objectName: "mobile-community"
    largeTitle: true
    title: "社区"

    Component.onCompleted: startUri = startUri

    MobilePortalChipStrip {
        id: strip
        objectName: "mobile-community-destinations"
        anchors.left: parent.left
        anchors.right: parent.right
        isIOS: page.isIOS
        chipNamePrefix: "mobile-community-chip-"
        entries: page.controller ? page.controller.destinations : []
        selectedIndex: page.controller ? page.controller.selectedIndex : -1
        onChoose: index => page.controller.open(page.controller.destinations[index].uri)
    }

    EmbeddedPortalWebView {
        objectName: "mobile-community-browser"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        initialUri: page.startUri
        background: page.isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
        allowedHosts: page.controller ? page.controller.allowedHosts : []
        iosStyle: page.isIOS
        pageScript: page.forumScript
        engineSource: page.engineSource
        onControllerReady: browser => { if (page.controller) page.controller.attachContent(browser) }
        onNavigated: address => { if (page.controller) page.controller.syncContentUri(address) }
    }
}
