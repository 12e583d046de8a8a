import QtQuick
import OrvexDeck

// The community forum in the embedded browser, starting where the controller is; later
// pages are opened through the controller, which drives this browser.
Item {
    id: portalContent
    objectName: "community-portal-content"

    property var controller: null
    // The page engine (tests hand in a stand-in).
    property url engineSource

    // Hides the forum's own sidebar, header menu and title, centres the content, and
    // keeps links that would open new windows in this browser.
    readonly property string forumPageScript: "
(function () {
  if (!document.getElementById('orvexdeck-forum-content-style')) {
    var style = document.createElement('style');
    style.id = 'orvexdeck-forum-content-style';
    style.textContent =
      '.sidebar-wrapper, .sidebar-toggle-button, .d-header .hamburger-dropdown, .d-header .title { display: none !important; }' +
      '#main-outlet-wrapper { display: block !important; width: 100% !important; max-width: none !important; }' +
      '#main-outlet { width: 100% !important; max-width: 1420px !important; margin: 0 auto !important; padding-inline: 24px !important; }' +
      '.d-header .wrap, .d-header .contents { width: 100% !important; max-width: none !important; }' +
      '.d-header .panel { margin-left: auto !important; }';
    (document.head || document.documentElement).appendChild(style);
  }
  document.querySelectorAll('a[target=\"_blank\"]').forEach(function (a) { a.setAttribute('target', '_self'); });
})();"

    Loader {
        anchors.fill: parent
        active: portalContent.controller !== null
        sourceComponent: EmbeddedPortalWebView {
            objectName: "community-portal-browser"
            initialUri: portalContent.controller.currentUri
            background: "#161618"
            allowedHosts: portalContent.controller.allowedHosts
            iosStyle: false
            pageScript: portalContent.forumPageScript
            engineSource: portalContent.engineSource
            onControllerReady: page => portalContent.controller.attachContent(page)
            onNavigated: address => portalContent.controller.syncContentUri(address)
        }
    }
}
