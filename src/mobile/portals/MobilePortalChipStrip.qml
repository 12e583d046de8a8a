import QtQuick
import OrvexDeck

// A horizontally scrolling row of portal chips, 52 high, 8 apart: one per entry of
// `entries` ({label, icon}), the one at `selectedIndex` selected; a tap calls
// `onChoose` with the entry's index.
ListView {
    id: strip

    property bool isIOS: false
    property var entries: []
    property int selectedIndex: -1
    property var onChoose: null
    // Chip names: the prefix and the entry's index.
    property string chipNamePrefix

    height: 52
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 16
    rightMargin: 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: entries
    delegate: MobilePortalCategoryChip {
        required property var modelData
        required property int index
        objectName: strip.chipNamePrefix + index
        y: (strip.height - height) / 2
        width: implicitWidth
        height: implicitHeight
        isIOS: strip.isIOS
        label: modelData.label
        icon: modelData.icon
        selected: index === strip.selectedIndex
        onTap: () => { if (typeof strip.onChoose === "function") strip.onChoose(index) }
    }
}
