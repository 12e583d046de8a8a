import QtQuick
import OrvexDeck

// The desktop home after sign-in or offline entry: the workbench shell with one entry,
// "我的设备", around the page of the hub's phase (loading, My Devices, the series page,
// the setup wizard, or the LeRobot or boards chooser). Over it, while a robot's login is
// held, the device workbench; while an experience is open, the experience alone.
//
// The root hands in the account (authApi is its session), the builders of the
// experiences and of the device workbench (Components created with the initial
// properties of the contract in docs/ARCHITECTURE.md) and the boards products loader.
Item {
    id: screen

    property int platformStyle: OrvexStyle.MacOS
    property var targetPlatform: null
    property var onBackToLogin: null
    property var authApi: null
    property var authToken: null
    property var accountUsername: null
    property var accountEmail: null
    property var onSignOut: null
    property Component leRobotSelectionBuilder: null
    property Component leRobotWorkbenchBuilder: null
    property Component embeddedSelectionBuilder: null
    property Component embeddedWorkbenchBuilder: null
    property Component deviceWorkbenchBuilder: null
    property var embeddedProductsLoader: null
    // Tests hand in a state over their own services; otherwise the screen makes its own.
    property DeviceHubState hubState: null

    readonly property DeviceHubState hub: hubState ? hubState : _ownHub
    readonly property bool signedIn: authToken !== null && authToken !== undefined && String(authToken).length > 0
    // {kind: "lerobot" | "embedded", product, selection, savedCard} while an experience
    // is open; savedCard is the My Devices card of a saved board it was opened from.
    property var experience: null
    // The product card's flight into an experience and back (progress 0 = the chooser
    // or My Devices, 1 = the experience's sidebar card).
    property bool experienceFlying: false
    property bool experienceReturning: false
    property var experienceFrom: null
    property var experienceTo: null
    property real experienceImageAspect: 0
    readonly property string experienceHeroKey: "experience-sidebar-product-card"
    readonly property string selectionHeroKey: "experience-selection-hero-card"
    readonly property HeroFlight experienceMotion: experienceFlight

    property DeviceHubState _ownHub: null

    objectName: "orvexdeck-main-screen"

    Component {
        id: ownHubFactory
        DeviceHubState {}
    }

    Component.onCompleted: {
        if (!hubState) {
            _ownHub = ownHubFactory.createObject(screen, {
                session: screen.authApi,
                authToken: screen.signedIn ? String(screen.authToken) : "",
                embeddedProductsLoader: screen.embeddedProductsLoader,
            })
        }
        hub.start()
        _started = true
    }
    // The main shell is built once the hub has started, so its first page is the
    // started hub's phase and not the one before it.
    property bool _started: false
    Component.onDestruction: {
        if (hub)
            hub.close()
    }

    function _clamp(v, low, high) { return Math.max(low, Math.min(high, v)) }

    // A chosen product (or a saved board's) opens its experience with the card flying
    // from where it was tapped onto the experience's sidebar card.
    function openExperience(kind, selection, savedCard) {
        if (experienceFlying || !selection)
            return
        if (kind === "embedded" && selection.product && hub)
            hub.rememberEmbeddedProduct(selection.product)
        experience = { kind: kind, product: selection.product, selection: selection,
                       savedCard: savedCard ? savedCard : null }
        experienceFrom = selection.rectangle ? selection.rectangle : null
        experienceTo = null
        experienceReturning = false
        experienceFlying = true
        experienceImageAspect = 0
        experienceFlight.jumpTo(0)
        experienceFlight.run(1)
        if (experienceFrom && experienceFlying) {
            HeroRects.measureAfterNextFrame(screen, experienceHeroKey, rect => {
                if (screen.experienceFlying && !screen.experienceReturning && rect)
                    screen.experienceTo = rect
            })
        }
    }
    // The experience's way out: the card flies back onto the card it came from once
    // that card is found in view (up to 20 frames), else it morphs in place.
    function closeExperience() {
        if (experienceFlying || !experience)
            return
        experienceTo = HeroRects.rectOf(screen, experienceHeroKey)
        experienceFrom = null
        experienceReturning = true
        experienceFlying = true
        experienceFlight.jumpTo(1)
        const key = experience.savedCard ? experience.savedCard.key : selectionHeroKey
        HeroRects.seekReturnCard(screen, key, () => screen.experienceReturning, rect => {
            if (!screen.experienceReturning)
                return
            screen.experienceFrom = rect
            experienceFlight.run(0)
        })
    }
    function _experienceFlightFinished() {
        if (experienceReturning) {
            experience = null
            experienceReturning = false
            experienceFrom = null
            experienceTo = null
            experienceImageAspect = 0
        }
        experienceFlying = false
    }
    // The workbench's back action and product-card tap: the way back to My Devices,
    // with the card flying onto its My Devices card once that is laid out.
    function _returnFromWorkbench() {
        if (!hub || !hub.returnFromWorkbench(HeroRects.rectOf(screen, hub.workbenchHeroKey)))
            return
        const key = hub.myDevicesHeroKey
        HeroRects.measureAfterNextFrame(screen, key, rect => {
            if (screen.hub && screen.hub.returningFromWorkbench)
                screen.hub.runReturnFlight(key.length > 0 ? rect : null)
        })
    }

    HeroFlight {
        id: experienceFlight
        onFinished: screen._experienceFlightFinished()
    }

    // The workbench's connection record: the login's fields and the hub's callbacks.
    function _productConnection() {
        const c = hub ? hub.workbenchConnection : ({})
        return {
            host: c.host,
            username: c.username,
            password: c.password,
            productType: c.productType,
            serial: c.serial,
            presentation: c.presentation,
            onBack: function() { screen._returnFromWorkbench() },
            onProductCardTap: function() { screen._returnFromWorkbench() },
            accountUsername: screen.signedIn ? screen.accountUsername : null,
            accountEmail: screen.signedIn ? screen.accountEmail : null,
            authApi: screen.authApi,
            authToken: screen.signedIn ? screen.authToken : null,
            onSignOut: screen.signedIn ? screen.onSignOut : null,
            onSignIn: screen.signedIn ? null : screen.onBackToLogin,
            sshSession: hub ? hub.workbenchSession : null,
            simulated: c.simulated === true,
        }
    }

    function _connect(card, item) {
        if (!hub || hub.connectingDeviceId.length > 0 || experienceFlying)
            return
        const laidOut = item && item.width > 0 && item.height > 0 && item.Window.window !== null
        const topLeft = laidOut ? item.mapToItem(null, 0, 0) : null
        hub.connectDevice(card.id, laidOut ? Qt.rect(topLeft.x, topLeft.y, item.width, item.height) : null)
    }

    Component {
        id: manualLoginDialog
        ManualSshLoginDialog {}
    }

    Connections {
        target: screen.hub
        function onEmbeddedProductRequested(productId, cardRect, deviceId) {
            const product = screen.hub.embeddedProduct(productId)
            if (product === undefined)
                return
            const savedCard = screen.hub.cards.find(card => card.id === deviceId)
            screen.openExperience("embedded", {
                productId: productId,
                product: product,
                presentation: product.presentation,
                rectangle: cardRect ? cardRect : null,
                imageFillsCard: false,
                titleSize: 16,
                subtitle: null,
            }, savedCard ? savedCard : null)
        }
        function onHeroDestinationWanted() {
            HeroRects.measureAfterNextFrame(screen, screen.hub.workbenchHeroKey, rect => {
                if (rect && screen.hub)
                    screen.hub.setHeroDestination(rect)
            })
        }
        // The family's login was refused: the user types the device's login, the saved
        // user name filled in.
        function onLoginRequested(deviceId, address, username) {
            OrvexModalHost.showOrvexDialog(manualLoginDialog, {
                properties: { address: address, initialUsername: username.length > 0 ? username : "pi" },
            }).whenFinished(login => {
                if (login && login.username !== undefined && screen.hub)
                    screen.hub.connectWithLogin(deviceId, login.username, login.password)
            })
        }
    }

    Component {
        id: loadingPage
        Item {
            objectName: "hub-loading"
            OrvexSpinner {
                anchors.centerIn: parent
                size: 28
                strokeWidth: 2.6
            }
        }
    }
    Component {
        id: myDevicesPage
        MyDevicesScreen {
            hub: screen.hub
            flyingId: screen._flyingSavedId
            flyingOpacity: 0
            // Connecting a new device starts with its series, so boards and LeRobot are reachable.
            onAddDevice: () => screen.hub.showProductSeries()
            onConnect: (card, item) => screen._connect(card, item)
        }
    }
    Component {
        id: seriesPage
        Item {
            objectName: "embedded-product-series"
            Row {
                id: seriesHeader
                x: 28
                y: 28
                height: 44
                spacing: 14
                ProductExperienceBackButton {
                    objectName: "product-series-back"
                    anchors.verticalCenter: parent.verticalCenter
                    onPressed: () => screen.hub.showMyDevices()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "连接新设备"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: OrvexTheme.colors.textPrimary
                }
            }
            ProductSeriesGrid {
                x: 28
                y: seriesHeader.y + seriesHeader.height + 22
                width: parent.width - 56
                height: Math.max(0, parent.height - y - 28)
                series: screen.hub.productSeries
                onSelected: series => screen.hub.selectProductSeries(series)
            }
        }
    }
    Component {
        id: wizardPage
        JetsonSetupScreen {
            title: screen.hub.selectedSeries.title !== undefined ? screen.hub.selectedSeries.title : null
            onBack: () => screen.hub.showMyDevices()
            // From here the hub owns the login: it saves the device and opens its workbench.
            onConnected: (session, simulated, cardRect) => screen.hub.takeOverWizardSession(session, simulated)
        }
    }
    // The phase's page with its identity: one page per phase.
    readonly property var _page: {
        switch (hub ? hub.phase : "loading") {
        case "loading": return loadingPage
        case "series": return seriesPage
        case "wizard": return wizardPage
        case "lerobot":
        case "embedded": return chooserPage
        default: return myDevicesPage
        }
    }

    Component {
        id: mainShell
        WorkbenchShell {
            objectName: "orvexdeck-main-shell"
            platformStyle: screen.platformStyle
            sidebarKey: "orvexdeck-main-sidebar"
            entries: [{ label: "我的设备", icon: 0xE11D, iconBuilder: null, key: "orvexdeck-nav-my-devices" }]
            selectedIndex: 0
            onSelect: index => screen.hub.showMyDevices()
            contentKey: screen.hub ? screen.hub.phase : "loading"
            content: screen._page
            accountName: screen.signedIn && screen.accountUsername ? screen.accountUsername : "离线模式"
            accountDetail: screen.signedIn && screen.accountEmail ? screen.accountEmail : "未登录"
            onBack: screen.signedIn ? null : screen.onBackToLogin
            authApi: screen.authApi
            authToken: screen.signedIn ? screen.authToken : null
            onSignOut: screen.signedIn ? screen.onSignOut : null
            onSignIn: screen.signedIn ? null : screen.onBackToLogin
        }
    }

    // The LeRobot or boards chooser, built by the root's builder with the selection host.
    Component {
        id: chooserPage
        HubBuiltView {
            readonly property bool lerobot: screen.hub.phase === "lerobot"
            objectName: lerobot ? "hub-lerobot-chooser" : "hub-embedded-chooser"
            builder: lerobot ? screen.leRobotSelectionBuilder : screen.embeddedSelectionBuilder
            initialProperties: ({
                host: {
                    onBack: function() { screen.hub.showProductSeries() },
                    onSelected: function(selection) {
                        screen.openExperience(screen.hub.phase === "lerobot" ? "lerobot" : "embedded", selection)
                    },
                    seriesId: screen.hub.selectedSeries.id !== undefined ? screen.hub.selectedSeries.id : null,
                    seriesTitle: screen.hub.selectedSeries.title !== undefined ? screen.hub.selectedSeries.title : null,
                    // Read by the chooser's bindings: its card hides while the flight
                    // runs for it and takes the key the return is measured by.
                    get heroProduct() { return screen._chooserFlies(screen.hub.phase === "lerobot") ? screen.experience.product : null },
                    get heroKey() { return screen._chooserFlies(screen.hub.phase === "lerobot") ? screen.selectionHeroKey : null },
                },
            })
        }
    }
    function _chooserFlies(lerobot) {
        return experienceFlying && experience !== null && experience.savedCard === null
               && experience.kind === (lerobot ? "lerobot" : "embedded")
    }

    // The device workbench over the held login, built anew for every login.
    Component {
        id: deviceWorkbench
        HubBuiltView {
            objectName: "device-workbench"
            builder: screen.deviceWorkbenchBuilder
            generation: screen.hub.workbenchConnection.generation
            initialProperties: ({
                connection: screen._productConnection(),
                // productCardOpacity and backReveal come from the Bindings below:
                // this record is assigned again whenever the hub changes.
                heroKey: screen.hub.workbenchHeroKey,
            })
        }
    }

    // The move into a workbench and back (progress 0 = the hub's pages, 1 = the
    // workbench): eased out forwards and in backwards; with a flying saved card the
    // destination shows at once and the card carries the motion.
    readonly property bool _inWorkbench: hub !== null && hub.inWorkbench
    readonly property bool _heroRunning: hub !== null && hub.heroTransitionRunning
    readonly property bool _backwards: hub !== null && (hub.returningFromWorkbench || hub.workbenchFlight.reversed)
    readonly property real _t: hub ? hub.workbenchFlight.progress : 0
    readonly property real _c: _clamp(_t, 0, 1)
    readonly property real _e: _backwards ? _c * _c * _c : 1 - Math.pow(1 - _c, 3)
    readonly property bool _hasHero: hub !== null && hub.workbenchOrigin === "myDevices"
                                     && hub.heroCard.id !== undefined && (hub.heroFrom !== null || hub.heroTo !== null)
    readonly property real _workbenchCardOpacity: _heroRunning && _hasHero ? 0 : 1
    readonly property real _workbenchBackReveal: _heroRunning && signedIn ? _e : 1
    readonly property real _expC: _clamp(experienceFlight.progress, 0, 1)
    readonly property bool _experienceCardFlies: experience !== null && (experienceFrom !== null || experienceTo !== null)
    readonly property bool _experienceAlone: experience !== null && !experienceFlying
    // The saved card hidden on My Devices while its twin flies from or to it.
    readonly property string _flyingSavedId: {
        if (_heroRunning && _backwards && _hasHero)
            return hub.heroCard.id
        if (experienceFlying && _experienceCardFlies && experience.savedCard)
            return experience.savedCard.id
        return ""
    }

    // Under a move without a flying card: the window's frosted background.
    OrvexGlassBackground {
        anchors.fill: parent
        visible: screen._heroRunning && !screen._hasHero
    }

    // The main shell stays built under the workbench and the experiences, so the page
    // the user left is there again on the way back.
    Loader {
        id: mainLayer
        objectName: "hub-main-layer"
        anchors.fill: parent
        sourceComponent: mainShell
        active: screen._started
        visible: !screen._experienceAlone && (!screen._inWorkbench || (screen._heroRunning && screen._backwards))
        opacity: screen._heroRunning && screen._backwards && !screen._hasHero ? 1 - screen._e : 1
    }
    Binding {
        target: mainLayer.item
        when: mainLayer.item !== null && screen._heroRunning && screen._backwards
        property: "backReveal"
        value: screen.signedIn ? screen._e : null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Loader {
        id: workbenchLayer
        objectName: "hub-workbench-layer"
        anchors.fill: parent
        active: screen._inWorkbench
        sourceComponent: deviceWorkbench
        // Offline, the way back shows My Devices alone under the flying card.
        visible: !screen._experienceAlone && !(screen._heroRunning && screen._backwards && !screen.signedIn)
        opacity: !screen._heroRunning ? 1 : screen._backwards ? screen._e : screen._hasHero ? 1 : screen._e
    }

    // Bound apart from the built view's initial properties: those would hand the view a
    // new connection record on every frame.
    Binding {
        target: workbenchLayer.item ? workbenchLayer.item.view : null
        when: workbenchLayer.item !== null && workbenchLayer.item.view !== null
        property: "productCardOpacity"
        value: screen._workbenchCardOpacity
    }
    Binding {
        target: workbenchLayer.item ? workbenchLayer.item.view : null
        when: workbenchLayer.item !== null && workbenchLayer.item.view !== null
        property: "backReveal"
        value: screen._workbenchBackReveal
    }

    Loader {
        objectName: "hub-workbench-flight"
        anchors.fill: parent
        active: screen._heroRunning && screen._hasHero
        sourceComponent: Item {
            HubFlyingDeviceCard {
                card: screen.hub.heroCard
                fromRect: screen.hub.heroFrom
                toRect: screen.hub.heroTo
                progress: screen._t
                simulated: screen.hub.heroCard.workbenchSimulated === true
            }
        }
    }

    // An open experience replaces everything else; its exit returns to the page it was
    // opened from.
    Loader {
        id: experienceView
        objectName: "hub-experience"
        anchors.fill: parent
        active: screen.experience !== null
        opacity: screen.experienceFlying ? screen._expC : 1
        sourceComponent: HubBuiltView {
            objectName: "hub-experience-view"
            builder: screen.experience && screen.experience.kind === "lerobot" ? screen.leRobotWorkbenchBuilder
                                                                                 : screen.embeddedWorkbenchBuilder
            initialProperties: ({
                host: {
                    product: screen.experience ? screen.experience.product : null,
                    selection: screen.experience ? screen.experience.selection : null,
                    onExit: function() { screen.closeExperience() },
                    heroKey: screen.experienceHeroKey,
                    // Read by the experience's bindings on every frame of the flight.
                    get productCardOpacity() {
                        return screen.experienceFlying && screen._experienceCardFlies ? 0 : 1
                    },
                    get backReveal() {
                        return screen.experienceFlying && screen.signedIn ? screen._expC : 1
                    },
                },
            })
        }
    }

    // The picture's aspect, learnt once it loads, shapes the morphing card.
    Image {
        visible: false
        asynchronous: true
        readonly property var _presentation: screen.experience && screen.experience.selection
                                             ? screen.experience.selection.presentation : null
        source: _presentation && _presentation.imageAsset ? DeviceProductCatalog.imageUrl(_presentation.imageAsset) : ""
        onStatusChanged: {
            if (status === Image.Ready && implicitWidth > 0 && implicitHeight > 0)
                screen.experienceImageAspect = implicitWidth / implicitHeight
        }
    }

    Loader {
        objectName: "hub-experience-flight"
        anchors.fill: parent
        active: screen.experienceFlying && screen._experienceCardFlies
        sourceComponent: Item {
            readonly property var from: screen.experienceFrom ? screen.experienceFrom : screen.experienceTo
            readonly property var to: screen.experienceTo ? screen.experienceTo : screen.experienceFrom
            readonly property real p: screen._clamp(experienceFlight.progress, -0.06, 1.06)
            readonly property real c: screen._expC

            ExperienceFlightCard {
                visible: screen.experience.savedCard === null
                x: from.x + (to.x - from.x) * parent.p
                y: from.y + (to.y - from.y) * parent.p
                width: from.width + (to.width - from.width) * parent.c
                height: from.height + (to.height - from.height) * parent.c
                selection: screen.experience.selection
                progress: parent.c
                aspect: screen.experienceImageAspect
            }
            HubFlyingDeviceCard {
                visible: screen.experience.savedCard !== null
                board: true
                card: screen.experience.savedCard ? screen.experience.savedCard : ({})
                fromRect: screen.experienceFrom
                toRect: screen.experienceTo
                progress: experienceFlight.progress
            }
        }
    }

    // Moves take no input.
    MouseArea {
        objectName: "hub-transition-blocker"
        anchors.fill: parent
        visible: screen._heroRunning || screen.experienceFlying
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
