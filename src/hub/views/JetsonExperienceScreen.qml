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
    // {kind: "lerobot" | "embedded", product, selection} while an experience is open.
    property var experience: null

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
    }
    Component.onDestruction: {
        if (hub)
            hub.close()
    }

    // A picked series or a saved board's product opens the matching experience.
    function openExperience(kind, selection) {
        if (kind === "embedded" && selection && selection.product && hub)
            hub.rememberEmbeddedProduct(selection.product)
        experience = { kind: kind, product: selection ? selection.product : null, selection: selection }
    }
    function closeExperience() {
        experience = null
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
            onBack: function() { screen.hub.returnFromWorkbench() },
            onProductCardTap: function() { screen.hub.returnFromWorkbench() },
            accountUsername: screen.signedIn ? screen.accountUsername : null,
            accountEmail: screen.signedIn ? screen.accountEmail : null,
            authApi: screen.authApi,
            authToken: screen.signedIn ? screen.authToken : null,
            onSignOut: screen.signedIn ? screen.onSignOut : null,
            sshSession: hub ? hub.workbenchSession : null,
            simulated: c.simulated === true,
        }
    }

    function _connect(card) {
        if (!hub || hub.connectingDeviceId.length > 0)
            return
        hub.connectDevice(card.id)
    }

    Connections {
        target: screen.hub
        function onEmbeddedProductRequested(productId) {
            const product = screen.hub.embeddedProduct(productId)
            if (product !== undefined)
                screen.openExperience("embedded", { productId: productId, product: product })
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
            // Connecting a new device starts with its series, so boards and LeRobot are reachable.
            onAddDevice: () => screen.hub.showProductSeries()
            onConnect: card => screen._connect(card)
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
                    heroProduct: null,
                    heroKey: null,
                },
            })
        }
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
                heroKey: "jetson-sidebar-product-card",
                productCardOpacity: 1,
                backReveal: 1,
            })
        }
    }

    OrvexFadePageSwitcher {
        id: pages
        objectName: "hub-page-switcher"
        anchors.fill: parent
        visible: screen.experience === null
        pageKey: screen.hub && screen.hub.inWorkbench ? "device-workbench" : "main-shell"
        page: screen.hub && screen.hub.inWorkbench ? deviceWorkbench : mainShell
        duration: 250
    }

    // An open experience replaces everything else; its exit returns to the page it was
    // opened from.
    Loader {
        id: experienceView
        objectName: "hub-experience"
        anchors.fill: parent
        active: screen.experience !== null
        sourceComponent: HubBuiltView {
            objectName: "hub-experience-view"
            builder: screen.experience && screen.experience.kind === "lerobot" ? screen.leRobotWorkbenchBuilder
                                                                                 : screen.embeddedWorkbenchBuilder
            initialProperties: ({
                host: {
                    product: screen.experience ? screen.experience.product : null,
                    selection: screen.experience ? screen.experience.selection : null,
                    onExit: function() { screen.closeExperience() },
                    heroKey: null,
                    productCardOpacity: 1,
                    backReveal: 1,
                },
            })
        }
    }
}
