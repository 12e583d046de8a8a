import QtQuick
import OrvexDeck

// One choice among a few. `segments` is a list of records { value, label, icon } (icon:
// a code point, 0 for none); values are compared with ===. It never changes `value`
// itself: a tapped segment calls `onChanged(segmentValue)`, also when it is already
// selected; null disables the control. Each segment is an OrvexTapTarget, which gives
// it keyboard activation, press feedback and its focus ring. Selection is shown by
// colour alone.
Rectangle {
    id: control

    property var segments: []
    property var value
    property var onChanged: null
    // Fill the available width and share it equally; otherwise as wide as the segments.
    property bool expand: false

    readonly property bool interactive: typeof onChanged === "function"
    readonly property real _segmentWidth: (width - 2 * 3 - 2 * Math.max(0, segments.length - 1)) / Math.max(1, segments.length)

    implicitWidth: row.implicitWidth + 2 * 3
    implicitHeight: row.implicitHeight + 2 * 3
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border
    radius: 8

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2

        Repeater {
            model: control.segments

            OrvexTapTarget {
                id: segment

                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === control.value
                readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)

                objectName: "orvex-segment-" + index
                onTap: control.interactive ? () => control.onChanged(segment.modelData.value) : null
                semanticLabel: modelData.label
                selected: isSelected
                borderRadius: 6
                pressedScale: 0.98
                width: control.expand ? control._segmentWidth : implicitWidth
                implicitWidth: content.implicitWidth + 2 * 10
                implicitHeight: Math.max(28, content.implicitHeight)

                Rectangle {
                    objectName: "orvex-segment-fill"
                    anchors.fill: parent
                    radius: 6
                    color: segment.isSelected ? OrvexTheme.palette.surface
                         : segment.hovered ? OrvexTheme.palette.fillStrong
                         : Qt.rgba(OrvexTheme.palette.fillStrong.r, OrvexTheme.palette.fillStrong.g,
                                   OrvexTheme.palette.fillStrong.b, 0)
                    border.width: segment.isSelected ? 1 : 0
                    border.color: OrvexTheme.palette.border
                    Behavior on color { ColorAnimation { duration: segment._fadeMs } }

                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 5

                        Text {
                            visible: (segment.modelData.icon || 0) !== 0
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: OrvexIcons.family
                            font.pixelSize: 15
                            text: OrvexIcons.glyph(segment.modelData.icon || 0)
                            color: segment.isSelected ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
                            Behavior on color { ColorAnimation { duration: segment._fadeMs } }
                        }
                        Text {
                            objectName: "orvex-segment-label"
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            font: OrvexTextStyles.style(12.5, segment.isSelected ? Font.DemiBold : Font.Medium, 0).font
                            color: segment.isSelected ? OrvexTheme.palette.textPrimary
                                 : control.interactive ? OrvexTheme.palette.textSecondary
                                 : OrvexTheme.palette.textTertiary
                            Behavior on color { ColorAnimation { duration: segment._fadeMs } }
                        }
                    }
                }
            }
        }
    }
}
