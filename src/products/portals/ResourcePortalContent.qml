import QtQuick
import OrvexDeck

// The resources content: the selected category's course catalogue, or one course page
// in the embedded browser; changing the category, opening a course or moving to another
// address cross-fades to a new page.
Item {
    id: portalContent
    objectName: "resource-portal-content"

    property var controller: null
    // The page engine of the course pages (tests hand in a stand-in).
    property url engineSource

    readonly property bool productOpen: controller !== null && controller.selectedProduct !== undefined
                                        && controller.selectedProduct !== null
    readonly property string pageKey: !controller ? "none"
        : productOpen ? "product|" + controller.contentUri
        : "catalog|" + controller.selectedCategory.id

    // Keeps pop-ups and new-window links in the embedded browser and hides the course
    // site's header and footer.
    readonly property string coursePageScript: "
(function () {
  if (!window.__orvexDeckEmbeddedWindowOpen) {
    window.__orvexDeckEmbeddedWindowOpen = true;
    window.open = function (url) {
      if (url) { window.location.href = url; }
      return window;
    };
  }
  document.querySelectorAll('a[target=\"_blank\"]').forEach(function (a) { a.setAttribute('target', '_self'); });
  if (!document.getElementById('orvexdeck-course-detail-style')) {
    var style = document.createElement('style');
    style.id = 'orvexdeck-course-detail-style';
    style.textContent =
      '#header, #footer { display: none !important; }' +
      'html, body { min-width: 0 !important; }' +
      'body { padding-top: 0 !important; overflow-x: hidden !important; }';
    (document.head || document.documentElement).appendChild(style);
  }
})();"

    Connections {
        target: portalContent.controller
        function onNotice(message) { OrvexToasts.show(message, OrvexToastTone.Error) }
    }

    OrvexFadePageSwitcher {
        anchors.fill: parent
        stackKey: "resource-portal-fade"
        pageKey: portalContent.pageKey
        page: portalContent.productOpen ? courseDetail : catalogView
        duration: OrvexAccessibility.reduceNonEssentialMotion ? 0 : OrvexPageMotion.duration(250)
        fit: OrvexFadeIndexedStack.Expand
    }

    Component {
        id: catalogView
        ResourceCatalogView {
            controller: portalContent.controller
        }
    }

    Component {
        id: courseDetail
        Item {
            objectName: "resource-course-detail"
            readonly property var product: portalContent.controller ? portalContent.controller.selectedProduct : null
            readonly property url address: portalContent.controller ? portalContent.controller.contentUri : ""

            Rectangle {
                id: bar
                width: parent.width
                height: 52
                color: "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: OrvexTheme.palette.separator
                }
                OrvexIconButton {
                    id: backButton
                    objectName: "resource-course-back"
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    icon: 0xE048
                    tooltip: "返回产品列表"
                    onPressed: () => portalContent.controller.closeProduct()
                }
                Text {
                    objectName: "resource-course-title"
                    x: backButton.x + backButton.width + 8
                    width: parent.width - x - 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.parent.product ? parent.parent.product.title : ""
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: OrvexTheme.palette.textPrimary
                }
            }
            EmbeddedPortalWebView {
                objectName: "resource-course-browser"
                y: bar.height
                width: parent.width
                height: parent.height - y
                initialUri: parent.address
                background: OrvexTheme.dark ? "#1c1c1e" : "#f2f2f4"
                allowedHosts: portalContent.controller ? portalContent.controller.allowedHosts : []
                iosStyle: false
                pageScript: portalContent.coursePageScript
                engineSource: portalContent.engineSource
            }
        }
    }
}
