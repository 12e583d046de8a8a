import QtQuick
import OrvexDeck

// The application's one embedded browser, kept to a set of hosts: main-frame
// navigations elsewhere are refused and handed to the system (PortalNavigator applies
// the policy). Around the page: a thin progress line, an error view with reload and
// open-in-browser, a script run after every load, and the course sign-in return.
//
// Inputs are read once, when the view is first shown. The page itself lives in a file
// loaded by address at that moment, so the browser engine stays out of start-up
// (tests hand in a stand-in page as `engineSource`). The page item is the browser
// controller handed to onControllerReady: load(address) and reload().
Item {
    id: view

    property url initialUri
    property color background: "#1c1c1e"
    property var allowedHosts: []
    property bool iosStyle: false
    property string pageScript
    property var onControllerReady: null
    property var onNavigated: null
    // Empty: the browser engine.
    property url engineSource

    readonly property Item controller: _controller
    readonly property int progress: _progress
    readonly property string error: _error
    readonly property bool showsProgress: _controller !== null && _progress < 100 && _error === ""

    property Item _controller: null
    property int _progress: 0
    property string _error: ""
    property bool _unsupported: false
    property bool _initialized: false

    PortalNavigator {
        id: navigator
        onExternalOpenFailed: OrvexToasts.show("无法打开系统浏览器，请稍后重试。", OrvexToastTone.Error, 5000)
    }

    // The page hooks, called by the page item.
    function pageStarted(address) {
        _progress = 0
        _error = ""
        if (typeof onNavigated === "function")
            onNavigated(String(address))
    }
    function pageProgress(value) { _progress = value }
    function pageFinished() { _progress = 100 }
    function pageFailed(message) { _error = message && message.length > 0 ? message : "load failed" }

    function _initialize() {
        _initialized = true
        navigator.initialUri = initialUri
        navigator.allowedHosts = allowedHosts
        const standIn = String(engineSource) !== ""
        if (!standIn && !navigator.prepareBrowserEngine()) {
            _unsupported = true
            console.warn("Failed to initialize embedded WebView: no shared OpenGL context")
            return
        }
        const source = standIn ? engineSource : Qt.resolvedUrl("products/portals/EmbeddedPortalWebEngine.qml")
        const component = Qt.createComponent(source, Component.PreferSynchronous)
        if (component.status !== Component.Ready) {
            // Without the engine's QML module the platform has no embedded browser.
            _unsupported = component.errorString().indexOf("QtWebEngine") >= 0
            console.warn("Failed to initialize embedded WebView: " + component.errorString())
            return
        }
        _unsupported = false
        try {
            const page = component.createObject(pageArea, { navigator: navigator, host: view,
                                                             pageScript: view.pageScript,
                                                             backgroundColor: view.background })
            if (!page)
                throw new Error(component.errorString())
            _controller = page
            if (typeof onControllerReady === "function")
                onControllerReady(page)
            page.load(initialUri)
        } catch (e) {
            console.warn("Failed to initialize embedded WebView: " + e)
            _controller = null
        }
    }

    function _retry() {
        if (!_controller) {
            _initialize()
            return
        }
        _error = ""
        _controller.reload()
    }

    function _showWhenVisible() {
        if (visible && !_initialized)
            _initialize()
    }

    onVisibleChanged: _showWhenVisible()
    Component.onCompleted: _showWhenVisible()

    Rectangle {
        anchors.fill: parent
        color: view.background
    }

    Item {
        id: pageArea
        objectName: "portal-page-area"
        anchors.fill: parent
    }

    OrvexProgressBar {
        objectName: "portal-progress"
        visible: view.showsProgress
        width: parent.width
        height: 2
        value: view._progress > 0 ? view._progress / 100 : null
        color: OrvexTheme.palette.accent
        trackColor: "transparent"
        semanticLabel: "进度"
    }

    Rectangle {
        objectName: "portal-unavailable"
        anchors.fill: parent
        visible: view._controller === null || view._error !== ""
        // The page's own background suits the page; the message is ours, in the theme.
        color: OrvexTheme.palette.canvas
        PortalUnavailable {
            anchors.fill: parent
            message: view._controller === null && view._unsupported ? "当前系统暂不支持内嵌浏览" : "内嵌页面暂时无法加载"
            iosStyle: view.iosStyle
            onRetry: () => view._retry()
            onOpenExternal: () => navigator.openExternally(view.initialUri)
        }
    }
}
