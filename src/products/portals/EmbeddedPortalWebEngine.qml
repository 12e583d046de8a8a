import QtQuick
import QtWebEngine

// The page of the embedded portal browser, created by EmbeddedPortalWebView on its first
// show. Every navigation of the main frame asks the view's navigator; a load the
// navigator asks for (the https form of an allowed page, the course sign-in return)
// starts after the request has been refused. New windows open in this page, through
// the same policy. The page shares the application's default profile, so it sees the
// cookies the sign-in priming stored.
WebEngineView {
    id: page

    required property QtObject navigator
    required property Item host
    property string pageScript

    anchors.fill: parent
    settings.javascriptEnabled: true
    settings.javascriptCanOpenWindows: true

    function load(address) { page.url = address }

    onNavigationRequested: request => {
        const decision = page.navigator.decide(request.url.toString(), request.isMainFrame)
        if (decision.allow)
            request.accept()
        else
            request.reject()
        if (decision.load !== "") {
            const next = decision.load
            Qt.callLater(() => { page.url = next })
        }
    }

    onNewWindowRequested: request => {
        const next = request.requestedUrl
        Qt.callLater(() => { page.url = next })
    }

    onLoadProgressChanged: page.host.pageProgress(page.loadProgress)

    onLoadingChanged: info => {
        switch (info.status) {
        case WebEngineView.LoadStartedStatus:
            page.host.pageStarted(info.url.toString())
            break
        case WebEngineView.LoadSucceededStatus:
            if (page.pageScript.length > 0)
                // A failing page script is ignored; the load still completes.
                page.runJavaScript("try {\n" + page.pageScript + "\n} catch (e) {}", () => {})
            page.host.pageFinished()
            break
        case WebEngineView.LoadFailedStatus:
            page.host.pageFailed(info.errorString)
            break
        default:
            // A navigation the policy refused stops its load: nothing failed.
            page.host.pageFinished()
            break
        }
    }
}
