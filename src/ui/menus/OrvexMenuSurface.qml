import QtQuick
import OrvexDeck

// The menu's card: a list of rows, headers and dividers, as tall as its content up to
// `maxHeight` and scrolling beyond it. Rows come first in Tab order from top to bottom.
Item {
    id: surface

    // Normalised entries (OrvexMenuLayout.normalized).
    property var entries: []
    property real maxHeight: 10000
    // Called with the chosen entry's value.
    property var onChosen: null

    readonly property alias contentHeight: list.height
    // The rows (not the headers), in order.
    function rowItems() {
        const found = []
        for (let i = 0; i < repeater.count; ++i) {
            const item = repeater.itemAt(i)
            if (item && item.row)
                found.push(item.row)
        }
        return found
    }

    objectName: "orvex-menu-surface"
    implicitHeight: Math.min(maxHeight, list.height + 10)

    OrvexBoxShadow {
        width: parent.width
        height: parent.height
        boxRadius: 14
        blurRadius: 30
        offsetY: 8
        color: Qt.rgba(0, 0, 0, OrvexTheme.dark ? 0.24 : 0.1)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: 14
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
    }
    // The list is clipped to the inner corners.
    Flickable {
        id: flick
        objectName: "orvex-menu-scroll"
        anchors.fill: parent
        anchors.margins: 1
        contentWidth: width
        contentHeight: list.height + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: list
            y: 4
            width: flick.width

            Repeater {
                id: repeater
                model: surface.entries

                Column {
                    id: slot
                    required property var modelData
                    readonly property Item row: rowLoader.item && !modelData.header ? rowLoader.item : null
                    width: list.width

                    Item {
                        visible: slot.modelData.dividerBefore
                        width: parent.width
                        height: visible ? 7 : 0
                        Rectangle {
                            objectName: "orvex-menu-divider"
                            y: 3
                            width: parent.width
                            height: 1
                            color: OrvexTheme.palette.separator
                        }
                    }
                    Loader {
                        id: rowLoader
                        width: parent.width
                        sourceComponent: slot.modelData.header ? headerComponent : rowComponent
                        Component {
                            id: headerComponent
                            OrvexMenuHeader {
                                label: slot.modelData.label
                                trailingLabel: slot.modelData.trailingLabel
                            }
                        }
                        Component {
                            id: rowComponent
                            OrvexMenuRow {
                                entry: slot.modelData
                                onChosen: surface.onChosen
                            }
                        }
                    }
                }
            }
        }
    }
}
