import QtQuick
import OrvexDeck

// One course page of the resources tab: a 48-high bar with the back button and the
// course's title over the embedded browser at the course's address, kept to the course
// sites. Made anew for every address.
Item {
    id: coursePage

    property bool isIOS: false
    // {title, imageUrl, detailUri}
    property var product: ({})
    property url address
    property var allowedHosts: []
    property var onBack: null
    property url engineSource

    // Keeps the course site's pop-ups and new-window links in this browser: window.open
    // is replaced once per page by a navigation of the page itself (which still passes
    // the browser's host rules); links meant for new windows open here.
    readonly property string courseScript: "
(function () {
  if (!window.__orvexDeckEmbeddedWindowOpen) {
    window.__orvexDeckEmbeddedWindowOpen = true;
    window.open = function (url) {
      if (url) { window.location.href = url; }
      return window;
    };
  }
  document.querySelectorAll('a[target=\"_blank\"]').forEach(function (a) { a.setAttribute('target', '_self'); });
})();"

    objectName: "mobile-resource-course"

    Item {
        id: bar
        width: parent.width
        height: 48

        OrvexTapTarget {
            id: back
            objectName: "mobile-resource-course-back"
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            semanticLabel: "返回资料列表"
            borderRadius: 20
            pressedScale: 1
            pointerExitCancelsPress: true
            onTap: coursePage.onBack
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 22
                text: OrvexIcons.glyph(coursePage.isIOS ? 0xE06E : 0xE048) // chevron-back, arrow-left
                color: coursePage.isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.onSurface
                opacity: back.pressed ? 0.4 : 1
            }
        }
        Text {
            objectName: "mobile-resource-course-title"
            anchors.left: back.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: coursePage.product ? (coursePage.product.title || "") : ""
            font.pixelSize: 14
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            color: coursePage.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
    }

    EmbeddedPortalWebView {
        objectName: "mobile-resource-course-browser"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        initialUri: coursePage.address
        background: coursePage.isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
        allowedHosts: coursePage.allowedHosts
        iosStyle: coursePage.isIOS
        pageScript: coursePage.courseScript
        engineSource: coursePage.engineSource
    }
}
