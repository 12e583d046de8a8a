import QtQuick
import OrvexDeck

// The resources sidebar: the course categories (built-in until a catalogue is loaded),
// with an indeterminate progress line on top while a refresh runs.
Item {
    id: sidebar
    objectName: "resource-portal-sidebar"

    property var controller: null

    Column {
        id: header
        width: parent.width
        OrvexProgressBar {
            objectName: "resource-sidebar-progress"
            visible: sidebar.controller !== null && sidebar.controller.loading
            width: parent.width
            height: visible ? 2 : 0
            color: OrvexTheme.palette.accent
            semanticLabel: "进度"
        }
    }

    ListView {
        objectName: "resource-category-list"
        y: header.height
        width: parent.width
        height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sidebar.controller ? sidebar.controller.categories : []
        delegate: OrvexNavItem {
            required property var modelData
            objectName: "resource-category-" + modelData.id
            width: ListView.view.width
            label: modelData.label
            icon: modelData.icon
            selected: sidebar.controller !== null && sidebar.controller.selectedCategory.id === modelData.id
            onTap: () => sidebar.controller.selectCategory(modelData.id)
        }
    }
}
