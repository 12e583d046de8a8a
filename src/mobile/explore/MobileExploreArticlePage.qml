import QtQuick
import OrvexDeck

// A forum topic or the featured page opened from the explore tab: the compact page
// frame titled with the item's category ("文章" without one) over the embedded browser,
// which keeps to the link's host and the sign-in site.
MobileAdaptivePage {
    id: article

    property var item: ({})
    // Empty: the browser engine (tests hand in a stand-in page).
    property url engineSource

    objectName: "mobile-explore-article"
    title: item.category && item.category.length > 0 ? item.category : "文章"
    showBack: true

    EmbeddedPortalWebView {
        objectName: "mobile-explore-article-browser"
        anchors.fill: parent
        initialUri: article.item.link || ""
        background: article.color
        allowedHosts: ExploreArticleHosts.forLink(article.item.link || "")
        iosStyle: article.isIOS
        pageScript: ""
        engineSource: article.engineSource
    }
}
