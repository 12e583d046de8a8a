import QtQuick
import OrvexDeck

// A horizontally scrolling row of portal chips, 52 high, 8 apart: one per entry of
// `entries` ({label, icon}), the one at `selectedIndex` selected; a tap calls
// `onChoose` with the entry's index.
Flickable {
    id: strip

    property bool isIOS: false
    property var entries: []
    property int selectedIndex: -1
    property var onChoose: null
    // Chip names: the prefix and the entry's index.
    property string chipNamePrefix

    height: 52
    contentWidth: chips.implicitWidth + 32
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        x: 16
        height: strip.height
        spacing: 8
        Repeater {
            model: strip.entries
            delegate: MobilePortalCategoryChip {
                required property var modelData
                required property int index
                objectName: strip.chipNamePrefix + index
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                height: implicitHeight
                isIOS: strip.isIOS
                label: modelData.label
                icon: modelData.icon
                selected: index === strip.selectedIndex
                onTap: () => { if (typeof strip.onChoose === "function") strip.onChoose(index) }
            }
        }
    }
}
