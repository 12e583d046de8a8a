import QtQuick
import OrvexDeck

// The community sidebar: the nine forum shortcuts, the one whose path is the page on
// screen highlighted.
ListView {
    id: sidebar
    objectName: "community-portal-sidebar"

    property var controller: null

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: controller ? controller.destinations : []
    delegate: OrvexNavItem {
        required property var modelData
        required property int index
        objectName: "community-shortcut-" + index
        width: ListView.view.width
        label: modelData.label
        icon: modelData.icon
        selected: sidebar.controller !== null && sidebar.controller.selectedIndex === index
        onTap: () => sidebar.controller.open(modelData.uri)
    }
}
