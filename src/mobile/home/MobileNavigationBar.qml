import QtQuick
import OrvexDeck

// The Android look's bottom navigation bar of the home: four destinations, the selected
// one marked by a pill-shaped indicator behind its icon.
Rectangle {
    id: bar

    property int currentIndex: 0
    property var onTap: null

    readonly property var _tabs: [
        { label: "探索", icon: 0xE348 }, // newspaper
        { label: "产品", icon: 0xE0FF }, // layout-grid
        { label: "社区", icon: 0xE1A4 }, // users
        { label: "资料", icon: 0xE05E }  // book
    ]
    readonly property var _theme: MobileTheme.material

    objectName: "mobile-navigation-bar"
    implicitHeight: 72
    color: _theme.navigationBarBackground

    Row {
        anchors.fill: parent
        Repeater {
            model: bar._tabs
            delegate: OrvexTapTarget {
                id: item
                required property var modelData
                required property int index
                readonly property bool current: index === bar.currentIndex
                objectName: "android-tab-" + index
                width: bar.width / bar._tabs.length
                height: bar.height
                semanticLabel: modelData.label
                selected: current
                drawsFocusRing: false
                pressedScale: 1
                onTap: () => { if (typeof bar.onTap === "function") bar.onTap(item.index) }

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    width: 64
                    height: 32
                    radius: 16
                    color: item.current ? bar._theme.navigationIndicator : "transparent"
                    Text {
                        anchors.centerIn: parent
                        font.family: OrvexIcons.family
                        font.pixelSize: 24
                        text: OrvexIcons.glyph(item.modelData.icon)
                        color: item.current ? bar._theme.scheme.onSecondaryContainer : bar._theme.scheme.onSurfaceVariant
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    text: item.modelData.label
                    font.pixelSize: 12
                    font.weight: item.current ? Font.DemiBold : Font.Medium
                    color: item.current ? bar._theme.navigationSelectedLabel : bar._theme.navigationLabel
                }
            }
        }
    }
}
