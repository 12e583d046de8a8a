import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// A segmented switch with a thumb that slides behind the chosen segment. Segments are
// {label, icon}. Tapping segment i calls onChanged(i), also when it is already chosen;
// the owner moves the thumb by passing selectedIndex back. Its width is fixed by the
// segment count and segmentWidth.
Rectangle {
    id: slider

    property int selectedIndex: 0
    property var segments: []
    property var onChanged: null
    property real segmentWidth: 96

    readonly property int count: segments ? segments.length : 0
    readonly property var _labelStyle: OrvexTextStyles.style(13, Font.Medium, 0)

    implicitWidth: count * segmentWidth + 6
    implicitHeight: 32
    width: implicitWidth
    height: implicitHeight
    radius: 16
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border

    Rectangle {
        id: thumb
        objectName: "workbench-segmented-thumb"
        x: 3 + slider.selectedIndex * slider.segmentWidth
        y: 3
        width: slider.segmentWidth
        height: slider.height - 6
        radius: 13
        color: OrvexTheme.palette.surface
        visible: slider.selectedIndex >= 0 && slider.selectedIndex < slider.count
        layer.enabled: true
        layer.effect: DropShadow {
            verticalOffset: 1
            radius: 4
            samples: 9
            color: OrvexTheme.palette.shadow
            transparentBorder: true
        }
        Behavior on x {
            NumberAnimation {
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)
                easing.type: Easing.OutCubic
            }
        }
    }

    Repeater {
        model: slider.count
        delegate: OrvexTapTarget {
            id: segment
            required property int index
            readonly property var data: slider.segments[index]
            readonly property bool chosen: index === slider.selectedIndex

            objectName: "workbench-segment-" + index
            x: 3 + index * slider.segmentWidth
            y: 3
            width: slider.segmentWidth
            height: slider.height - 6
            onTap: typeof slider.onChanged === "function" ? () => slider.onChanged(segment.index) : null
            semanticLabel: data.label
            selected: chosen
            borderRadius: 13
            pressedScale: 0.98

            Row {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, segment.width - 8)
                spacing: 6
                Text {
                    id: glyph
                    Accessible.ignored: true
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 15
                    text: OrvexIcons.glyph(segment.data.icon)
                    color: segment.chosen ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
                }
                Text {
                    Accessible.ignored: true
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, segment.width - 8 - glyph.width - 6)
                    elide: Text.ElideRight
                    text: segment.data.label
                    font.pixelSize: 13
                    font.weight: segment.chosen ? Font.DemiBold : Font.Medium
                    color: segment.chosen ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textSecondary
                }
            }
        }
    }
}
