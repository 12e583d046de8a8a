import QtQuick
import OrvexDeck

// The three primary tabs of the workbench sidebar, "产品", "社区" and "资料", on a track
// with a pill that slides behind the selected one. It reports taps through onSelected
// (with an OrvexDeckPrimaryTab) and shows what its owner passes back as `selectedTab`.
Rectangle {
    id: tabs

    property int selectedTab: OrvexDeckPrimaryTab.Products
    property var onSelected: null
    // The shell's motion: 250 ms, or 0 under reduced motion.
    property int duration: OrvexAccessibility.reduceNonEssentialMotion ? 0 : OrvexPageMotion.duration(250)

    // The tab under the pointer, or -1.
    property int hoveredTab: -1

    readonly property var names: ["products", "community", "resources"]
    readonly property var captions: ["产品", "社区", "资料"]
    readonly property real tabWidth: Math.max(0, (width - 6 - 6) / 3)

    objectName: "orvexdeck-primary-tabs"
    implicitWidth: 200
    implicitHeight: 36
    height: 36
    radius: 18
    color: OrvexTheme.palette.segmentTrack

    Rectangle {
        id: pill
        objectName: "orvexdeck-primary-tabs-pill"
        x: 3 + tabs.selectedTab * (tabs.tabWidth + 3)
        y: 3
        width: tabs.tabWidth
        height: 30
        radius: 15
        color: OrvexTheme.palette.segmentThumb
        Behavior on x {
            NumberAnimation { duration: tabs.duration; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
        }
    }

    Repeater {
        model: 3
        delegate: OrvexTapTarget {
            id: tab
            required property int index
            readonly property bool chosen: tabs.selectedTab === index
            readonly property bool lit: chosen || tabs.hoveredTab === index
            readonly property var _style: OrvexTextStyles.style(12.5, chosen ? Font.DemiBold : Font.Medium, 0)

            objectName: "orvexdeck-tab-" + tabs.names[index]
            x: 3 + index * (tabs.tabWidth + 3)
            y: 3
            width: tabs.tabWidth
            height: 30
            onTap: () => { if (typeof tabs.onSelected === "function") tabs.onSelected(tab.index) }
            semanticLabel: tabs.captions[index]
            selected: chosen
            borderRadius: 12
            pressedScale: 0.98
            onHoveredChanged: {
                if (hovered)
                    tabs.hoveredTab = index
                else if (tabs.hoveredTab === index)
                    tabs.hoveredTab = -1
            }

            Text {
                Accessible.ignored: true
                anchors.centerIn: parent
                text: tabs.captions[tab.index]
                font: tab._style.font
                color: tab.lit ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textTertiary
                Behavior on color { ColorAnimation { duration: tabs.duration } }
            }
        }
    }
}
