import QtQuick
import OrvexDeck

// The iOS look's in-app tab bar, shown while no native shell draws one: the four tabs
// as a rounded pill of frosted glass floating above the content. The selected tab's
// icon is drawn heavier and in the accent colour.
MobileGlassSurface {
    id: bar

    property int currentIndex: 0
    property var onTap: null

    readonly property var _tabs: [
        { label: "探索", icon: 0xE348 }, // newspaper
        { label: "产品", icon: 0xE4FF }, // grid-2x2
        { label: "社区", icon: 0xE1A4 }, // users
        { label: "资料", icon: 0xE05E }  // book
    ]

    objectName: "ios-liquid-glass-tab-bar"
    radius: 25
    padding: 0
    implicitHeight: 64

    Rectangle {
        width: bar.width
        height: bar.height
        radius: bar.radius
        color: Qt.rgba(MobileTheme.ios.systemBackground.r, MobileTheme.ios.systemBackground.g,
                       MobileTheme.ios.systemBackground.b, 0.08)
    }
    Row {
        width: bar.width
        height: bar.height
        Repeater {
            model: bar._tabs
            delegate: OrvexTapTarget {
                id: item
                required property var modelData
                required property int index
                readonly property bool current: index === bar.currentIndex
                readonly property color tint: current ? MobileTheme.ios.tint : MobileTheme.ios.secondaryLabel
                objectName: "ios-tab-" + index
                width: bar.width / bar._tabs.length
                height: bar.height
                semanticLabel: modelData.label
                selected: current
                drawsFocusRing: false
                onTap: () => { if (typeof bar.onTap === "function") bar.onTap(item.index) }

                Column {
                    anchors.centerIn: parent
                    spacing: 1
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: OrvexIcons.family
                        font.pixelSize: 30
                        // The icon font has no filled glyphs: the selected one is emboldened.
                        font.bold: item.current
                        text: OrvexIcons.glyph(item.modelData.icon)
                        color: item.tint
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.label
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: item.tint
                    }
                }
            }
        }
    }
}
