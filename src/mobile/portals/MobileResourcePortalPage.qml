import QtQuick
import OrvexDeck

// The 资料 tab: the course catalogue drawn natively (category chips, then the selected
// category's groups of course cards), or one course page in the embedded browser while
// a course is open. The tab's first showing starts a catalogue load unless one is
// loaded or loading; a reload keeps the shown catalogue under a small indicator.
MobileAdaptivePage {
    id: page

    property ResourcePortalController controller: null
    // Room kept under the list for a tab bar floating above it.
    property real bottomInset: 0
    // Empty: the browser engine (tests may hand in a stand-in page).
    property url engineSource

    readonly property var catalog: controller ? controller.selectedCatalog : null
    readonly property bool hasCatalog: catalog !== undefined && catalog !== null
    readonly property bool courseOpen: controller !== null && controller.selectedProduct !== undefined
                                       && controller.selectedProduct !== null && String(controller.contentUri) !== ""
    // "spinner", "unavailable" or "catalog".
    readonly property string face: !controller ? "unavailable"
        : controller.loading && !controller.hasCatalogs ? "spinner"
        : !hasCatalog ? "unavailable" : "catalog"
    // A new course page for every address.
    readonly property string courseKey: courseOpen ? String(controller.contentUri) : ""

    objectName: "mobile-resources"
    largeTitle: true
    title: "资料"

    // The home keeps every tab's page from the start: the catalogue is asked for when
    // the tab is first shown, unless it is loaded or loading already.
    property bool _visited: false
    function _startOnFirstShow() {
        if (!visible || _visited)
            return
        _visited = true
        if (controller && !controller.hasCatalogs && !controller.loading)
            controller.refresh()
    }
    onVisibleChanged: _startOnFirstShow()
    Component.onCompleted: {
        courseLoader.active = courseKey !== ""
        _startOnFirstShow()
    }

    onCourseKeyChanged: {
        courseLoader.active = false
        courseLoader.active = courseKey !== ""
    }

    Item {
        objectName: "mobile-resources-catalogue"
        anchors.fill: parent
        visible: !page.courseOpen

        MobilePortalChipStrip {
            id: strip
            objectName: "mobile-resources-categories"
            anchors.left: parent.left
            anchors.right: parent.right
            isIOS: page.isIOS
            chipNamePrefix: "mobile-resources-chip-"
            entries: page.controller ? page.controller.categories : []
            selectedIndex: {
                const id = page.controller ? page.controller.selectedCategory.id : ""
                return entries.findIndex(entry => entry.id === id)
            }
            onChoose: index => page.controller.selectCategory(page.controller.categories[index].id)
        }

        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: strip.bottom
            anchors.bottom: parent.bottom

            MobileActivityIndicator {
                objectName: "mobile-resources-spinner"
                visible: page.face === "spinner"
                anchors.centerIn: parent
                isIOS: page.isIOS
                // iOS: radius 14; Android: the look's standard circle.
                width: page.isIOS ? 28 : implicitWidth
                height: width
            }

            MobilePortalUnavailable {
                objectName: "mobile-resources-unavailable"
                visible: page.face === "unavailable"
                anchors.fill: parent
                isIOS: page.isIOS
                message: page.controller && page.controller.hasError ? "资料目录暂时无法获取" : "暂无可用资料"
                onRetry: () => page.controller.refresh()
            }

            MobileResourceCatalogList {
                objectName: "mobile-resources-list"
                visible: page.face === "catalog"
                anchors.fill: parent
                isIOS: page.isIOS
                catalog: page.hasCatalog ? page.catalog : null
                reloading: page.controller !== null && page.controller.loading
                bottomInset: page.bottomInset
                onOpen: (groupIndex, productIndex) => page.controller.openProductAt(groupIndex, productIndex)
            }
        }
    }

    Loader {
        id: courseLoader
        anchors.fill: parent
        active: false
        sourceComponent: MobileResourceCoursePage {
            isIOS: page.isIOS
            product: page.controller.selectedProduct
            address: page.controller.contentUri
            allowedHosts: page.controller.allowedHosts
            engineSource: page.engineSource
            onBack: () => page.controller.closeProduct()
        }
    }
}
