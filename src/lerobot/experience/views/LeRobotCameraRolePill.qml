import QtQuick
import OrvexDeck

// One role choice of a camera card: accent when selected, the surface otherwise.
WorkbenchHoverable {
    id: pill

    property string label
    property bool selected: false

    readonly property var _palette: OrvexTheme.palette
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    implicitHeight: 40
    borderRadius: 8
    pressedScale: 0.98
    semanticLabel: label

    Rectangle {
        width: pill.width
        height: 40
        radius: 10
        color: pill.selected ? Qt.alpha(pill._palette.accent, 0.16)
                             : pill.hovered ? pill._palette.fillStrong : pill._palette.surface
        border.width: 1
        border.color: pill.selected ? pill._palette.accent : pill._palette.border
        Behavior on color { ColorAnimation { duration: pill._fadeMs } }
        Behavior on border.color { ColorAnimation { duration: pill._fadeMs } }
        Text {
            anchors.centerIn: parent
            text: pill.label
            font.pixelSize: Math.round(13.5)
            font.weight: pill.selected ? Font.DemiBold : Font.Medium
            color: pill.selected ? pill._palette.accent : pill._palette.textSecondary
            Behavior on color { ColorAnimation { duration: pill._fadeMs } }
        }
    }
}
