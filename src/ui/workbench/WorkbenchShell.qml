import QtQuick
import OrvexDeck

// The frame of every desktop workbench: a 252 px glass sidebar (back button, logo and
// product name, the primary tabs, the product card, the navigation entries, the account
// footer with the theme-mode button) and a glass content pane.
//
// The owner passes `entries` ({label, icon, iconBuilder (a Component given `color`, or
// null), key}), `selectedIndex` and the `content` page (with `contentKey`, its identity)
// and learns about taps through onSelect(index). The shell owns only the primary-tab
// choice and the two portals: their controllers are created with the shell and disposed
// with it; a portal's views are built on the first visit of its tab and kept, and every
// switch to the resources tab refreshes the course catalogue.
//
// Views of other areas are handed in as Components: the device card surface and the
// simulator badge of the product card, the account chip, and the portals (`portals`).
Item {
    id: shell

    property int platformStyle: OrvexStyle.MacOS
    // {identifier, displayName, imageAsset, imageFit, imageScale, cardKey}, or null: no card.
    property var product: null
    property var onProductCardTap: null
    property var entries: []
    property int selectedIndex: 0
    property var onSelect: null
    property Component content: null
    property var contentKey
    property string accountName
    property string accountDetail
    property var onBack: null
    property var authApi: null
    property var authToken: null
    property var onSignOut: null
    // Signed out: the account footer leads to the sign-in screen through this, or null.
    property var onSignIn: null
    property Component sidebarAction: null
    property string sidebarKey: "workbench-sidebar"
    property string productCardKey: "workbench-product-card"
    property bool productIsSimulator: false
    property real productCardOpacity: 1
    // A number from 0 to 1, or null: follows onBack.
    property var backReveal: null

    // The device catalog's card and badge and the account chip; tests hand in stand-ins.
    property Component productCardSurface: Component { DeviceCardSurface {} }
    property Component simBadge: Component { SimBadge {} }
    property Component accountChip: Component { AccountChip {} }
    property WorkbenchPortals portals: OrvexDeckPortals {}

    // The shell's own state.
    readonly property int primaryTab: _primaryTab
    readonly property bool communityVisited: _communityVisited
    readonly property bool resourcesVisited: _resourcesVisited
    readonly property QtObject communityPortal: _communityPortal
    readonly property QtObject resourcePortal: _resourcePortal

    // 250 ms with the page curve, or at once under reduced motion.
    readonly property int motionMs: OrvexAccessibility.reduceNonEssentialMotion ? 0 : OrvexPageMotion.duration(250)
    readonly property real backRevealValue: {
        const r = backReveal !== null && backReveal !== undefined ? Number(backReveal)
                : typeof onBack === "function" ? 1 : 0
        return Math.max(0, Math.min(1, r))
    }
    readonly property bool showsProductCard: _primaryTab === OrvexDeckPrimaryTab.Products
                                             && product !== null && product !== undefined
    readonly property Item productCardItem: productCardHolder

    property int _primaryTab: OrvexDeckPrimaryTab.Products
    property bool _communityVisited: false
    property bool _resourcesVisited: false
    property QtObject _communityPortal: null
    property QtObject _resourcePortal: null

    // The shell's step for a primary tab.
    function selectTab(tab) {
        if (tab === _primaryTab)
            return
        if (tab === OrvexDeckPrimaryTab.Community)
            _communityVisited = true
        if (tab === OrvexDeckPrimaryTab.Resources)
            _resourcesVisited = true
        _primaryTab = tab
        if (tab === OrvexDeckPrimaryTab.Resources && _resourcePortal && typeof _resourcePortal.refresh === "function")
            _resourcePortal.refresh()
    }

    function _createController(component) {
        if (!component)
            return null
        if (component.status !== Component.Ready) {
            console.warn("WorkbenchShell: a portal controller cannot be created:", component.errorString())
            return null
        }
        return component.createObject(shell)
    }

    function _disposeController(controller) {
        if (!controller)
            return
        if (typeof controller.dispose === "function")
            controller.dispose()
        controller.destroy()
    }

    Component.onCompleted: {
        _communityPortal = _createController(portals ? portals.communityController : null)
        _resourcePortal = _createController(portals ? portals.resourceController : null)
    }
    Component.onDestruction: {
        _disposeController(_communityPortal)
        _disposeController(_resourcePortal)
    }

    implicitWidth: 980
    implicitHeight: 700

    // A sidebar layer of one primary tab: shown and taking input only while its tab is
    // selected, fading with the shell motion.
    component SidebarLayer: Item {
        property int tab
        property int selectedTab
        property int motionMs
        readonly property bool current: selectedTab === tab
        anchors.fill: parent
        opacity: current ? 1 : 0
        visible: opacity > 0
        enabled: current
        Behavior on opacity {
            NumberAnimation { duration: motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
        }
    }

    OrvexGlassBackground {
        id: glassBackground
        anchors.fill: parent
    }

    Item {
        id: sidebarColumn
        objectName: shell.sidebarKey
        width: 252
        height: shell.height

        OrvexGlassSurface {
            id: sidebarSurface
            x: 10
            y: 10
            width: parent.width - 20
            height: parent.height - 10 - 12
            material: OrvexStyle.Sidebar
            borderRadius: 20
            backdrop: glassBackground

            Item {
                id: sidebarContent
                x: 16
                y: 58
                width: sidebarSurface.width - 32
                height: sidebarSurface.height - 58 - 16

                Item {
                    id: headerRow
                    objectName: "workbench-sidebar-header"
                    width: parent.width
                    height: 32

                    Item {
                        id: backSlot
                        objectName: "workbench-back-slot"
                        width: 39 * shell.backRevealValue
                        height: 32

                        OrvexIconButton {
                            objectName: "workbench-back-button"
                            visible: typeof shell.onBack === "function" && shell.backRevealValue > 0
                            opacity: shell.backRevealValue
                            size: 32
                            icon: 0xE048
                            iconSize: 18
                            tooltip: "返回"
                            tooltipBelow: true
                            color: OrvexTheme.palette.textPrimary
                            highlightColor: OrvexTheme.palette.fillStrong
                            onPressed: typeof shell.onBack === "function" ? shell.onBack : null
                        }
                    }
                    OrvexLogoMark {
                        id: logo
                        objectName: "workbench-logo"
                        x: backSlot.width
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                    }
                    Text {
                        objectName: "workbench-product-name"
                        x: logo.x + logo.width + 9
                        width: Math.max(0, parent.width - x)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: "OrvexDeck"
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        color: OrvexTheme.palette.textPrimary
                    }
                }

                OrvexDeckPrimaryTabs {
                    id: primaryTabs
                    y: headerRow.height + 13
                    width: parent.width
                    selectedTab: shell._primaryTab
                    duration: shell.motionMs
                    onSelected: tab => shell.selectTab(tab)
                }

                // The product card area; its height follows the card with the shell motion.
                Item {
                    id: cardArea
                    objectName: "workbench-product-card-area"
                    y: primaryTabs.y + primaryTabs.height
                    width: parent.width
                    height: shell.showsProductCard && productCardHolder.implicitHeight > 0
                            ? 16 + productCardHolder.implicitHeight : 0
                    clip: true
                    Behavior on height {
                        NumberAnimation { duration: shell.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
                    }

                    Item {
                        id: productCardHolder
                        objectName: shell.productCardKey
                        y: 16
                        width: parent.width
                        implicitHeight: productCard.implicitHeight
                        height: implicitHeight
                        opacity: shell.productCardOpacity
                        visible: cardArea.height > 0

                        WorkbenchProductCard {
                            id: productCard
                            width: parent.width
                            presentation: shell.product
                            isSimulator: shell.productIsSimulator
                            surface: shell.productCardSurface
                            badge: shell.simBadge
                            onTap: typeof shell.onProductCardTap === "function" ? shell.onProductCardTap : null
                        }
                    }
                }

                // The layers of the three tabs, stacked, each fading with its tab.
                Item {
                    id: layerArea
                    objectName: "workbench-sidebar-layers"
                    y: cardArea.y + cardArea.height + 16
                    width: parent.width
                    height: Math.max(0, footer.y - 8 - y)
                    clip: true

                    SidebarLayer {
                        tab: OrvexDeckPrimaryTab.Products
                        selectedTab: shell._primaryTab
                        motionMs: shell.motionMs
                        ListView {
                            id: navigation
                            objectName: "product-navigation"
                            anchors.fill: parent
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: shell.entries ? shell.entries.length : 0
                            delegate: OrvexNavItem {
                                required property int index
                                readonly property var entry: shell.entries[index]
                                objectName: entry.key ? String(entry.key) : "workbench-nav-" + index
                                width: navigation.width
                                label: entry.label
                                icon: entry.icon ?? 0
                                iconBuilder: entry.iconBuilder ?? null
                                selected: index === shell.selectedIndex
                                maxLines: 1
                                onTap: typeof shell.onSelect === "function" ? () => shell.onSelect(index) : null
                            }
                        }
                    }
                    SidebarLayer {
                        tab: OrvexDeckPrimaryTab.Community
                        selectedTab: shell._primaryTab
                        motionMs: shell.motionMs
                        OrvexHandedInView {
                            objectName: "community-portal-sidebar"
                            anchors.fill: parent
                            active: shell._communityVisited
                            sourceComponent: shell.portals ? shell.portals.communitySidebar : null
                            properties: ({ controller: shell._communityPortal })
                        }
                    }
                    SidebarLayer {
                        tab: OrvexDeckPrimaryTab.Resources
                        selectedTab: shell._primaryTab
                        motionMs: shell.motionMs
                        OrvexHandedInView {
                            objectName: "resource-portal-sidebar"
                            anchors.fill: parent
                            active: shell._resourcesVisited
                            sourceComponent: shell.portals ? shell.portals.resourceSidebar : null
                            properties: ({ controller: shell._resourcePortal })
                        }
                    }
                }

                Row {
                    id: footer
                    objectName: "workbench-sidebar-footer"
                    y: parent.height - height
                    width: parent.width
                    height: Math.max(accountFooter.implicitHeight, actionSlot.height)
                    spacing: 0

                    WorkbenchAccountFooter {
                        id: accountFooter
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - (actionSlot.item ? 8 + actionSlot.width : 0)
                        accountName: shell.accountName
                        accountDetail: shell.accountDetail
                        authToken: shell.authToken
                        authApi: shell.authToken !== null && shell.authToken !== undefined ? shell.authApi : null
                        onSignOut: shell.onSignOut
                        onSignIn: shell.onSignIn
                        chip: shell.accountChip
                    }
                    Item { width: actionSlot.item ? 8 : 0; height: 1 }
                    Loader {
                        id: actionSlot
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: shell.sidebarAction
                    }
                }
            }
        }
    }

    OrvexGlassSurface {
        id: contentSurface
        objectName: "workbench-content-pane"
        x: sidebarColumn.width
        y: 10
        width: Math.max(0, shell.width - x - 10)
        height: Math.max(0, shell.height - 10 - 12)
        material: OrvexStyle.Content
        borderRadius: 20
        backdrop: glassBackground

        OrvexFadeIndexedStack {
            id: contentStack
            objectName: "workbench-content-stack"
            anchors.fill: parent
            index: shell._primaryTab
            duration: shell.motionMs
            fit: OrvexFadeIndexedStack.Expand
            maintainState: false
            pages: [
                pageArea,
                shell._communityVisited ? communityContent : communityUnvisited,
                shell._resourcesVisited ? resourceContent : resourcesUnvisited
            ]
        }
    }

    Component {
        id: pageArea
        Item {
            objectName: "workbench-function-content"
            OrvexFadePageSwitcher {
                anchors.fill: parent
                stackKey: "workbench-content-fade"
                pageKey: shell.selectedIndex + "|" + String(shell.contentKey)
                page: shell.content
                duration: shell.motionMs
                fit: OrvexFadeIndexedStack.Expand
                maintainState: true
            }
        }
    }
    Component {
        id: communityContent
        OrvexHandedInView {
            objectName: "community-portal-content"
            sourceComponent: shell.portals ? shell.portals.communityContent : null
            properties: ({ controller: shell._communityPortal })
        }
    }
    Component {
        id: communityUnvisited
        Item { objectName: "workbench-community-unvisited" }
    }
    Component {
        id: resourceContent
        OrvexHandedInView {
            objectName: "resource-portal-content"
            sourceComponent: shell.portals ? shell.portals.resourceContent : null
            properties: ({ controller: shell._resourcePortal })
        }
    }
    Component {
        id: resourcesUnvisited
        Item { objectName: "workbench-resources-unvisited" }
    }

    OrvexMacWindowDragArea {
        objectName: "workbench-window-drag-area"
        width: 252
        height: 50
    }
}
