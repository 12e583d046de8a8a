import QtQuick
import OrvexDeck

// Equal-width segments on a 38-high track (padding 3, radius 11, card-border outline).
// The segment whose value is `selected` sits raised with a semi-bold label in the primary
// colour; the others are flat with a medium label in the secondary colour; no segment is
// raised when none matches. A tap calls `onSelect` with the segment's value.
Rectangle {
    id: bar

    property bool isIOS: false
    // [{value, label}]
    property var segments: []
    property var selected
    property var onSelect: null

    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property real segmentWidth: segments.length > 0 ? (width - 6) / segments.length : width - 6

    implicitHeight: 38
    radius: 11
    border.width: 1
    border.color: MobileTheme.material.cardBorder
    // The iOS tertiary grouped background: 0xFFF2F2F7 on light, 0xFF2C2C2E on dark.
    color: isIOS ? (MobileTheme.dark ? "#2C2C2E" : "#F2F2F7") : MobileTheme.material.scheme.surfaceContainerHighest

    Row {
        x: 3
        y: 3
        Repeater {
            model: bar.segments
            delegate: OrvexTapTarget {
                id: segment
                required property var modelData
                readonly property bool chosen: modelData.value === bar.selected
                objectName: "mobile-controls-segment-" + modelData.value
                width: bar.segmentWidth
                height: bar.height - 6
                semanticLabel: modelData.label
                selected: chosen
                pressedScale: 0.97
                borderRadius: 8
                onTap: typeof bar.onSelect === "function" ? () => bar.onSelect(segment.modelData.value) : null

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: bar.isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
                    opacity: segment.chosen ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: bar.motionMs } }
                }
                Text {
                    anchors.fill: parent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: segment.modelData.label
                    font.pixelSize: 14
                    font.weight: segment.chosen ? Font.DemiBold : Font.Medium
                    color: segment.chosen ? (bar.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface)
                                          : (bar.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant)
                }
            }
        }
    }
}
