import QtQuick
import OrvexDeck

// The compact pill button of the workbench pages, primary (accent fill) or neutral
// (fill with a hairline). Enabled while onPressed is set and it is not busy; a busy
// button shows a spinner in place of its icon and uses the disabled colours.
WorkbenchHoverable {
    id: pill

    property string label
    property var onPressed: null
    // An icon code point; 0 for none.
    property int icon: 0
    property int variant: WorkbenchPillVariant.Primary
    property bool busy: false

    readonly property bool available: typeof onPressed === "function" && !busy
    readonly property bool primary: variant === WorkbenchPillVariant.Primary
    readonly property color backgroundColor: {
        const p = OrvexTheme.palette
        if (primary)
            return !available ? Qt.rgba(p.accent.r, p.accent.g, p.accent.b, 0.4)
                 : hovered ? Qt.rgba(p.accent.r, p.accent.g, p.accent.b, 0.9) : p.accent
        return available && hovered ? p.fillStrong : p.fill
    }
    readonly property color foregroundColor: {
        const p = OrvexTheme.palette
        if (primary)
            return p.onAccent
        return available ? p.accent : Qt.rgba(p.accent.r, p.accent.g, p.accent.b, 0.45)
    }
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    onTap: available ? onPressed : null
    enabled: available
    semanticLabel: label
    borderRadius: 8
    pressedScale: 0.98
    implicitWidth: contentRow.implicitWidth + 32
    implicitHeight: 30

    Rectangle {
        objectName: "workbench-pill-background"
        width: pill.width
        height: pill.height
        radius: 15
        color: pill.backgroundColor
        border.width: pill.primary ? 0 : 1
        border.color: OrvexTheme.palette.border
        Behavior on color { ColorAnimation { duration: pill._fadeMs } }

        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 6

            OrvexSpinner {
                objectName: "workbench-pill-spinner"
                visible: pill.busy
                anchors.verticalCenter: parent.verticalCenter
                size: 13
                strokeWidth: 2
                color: pill.foregroundColor
            }
            Text {
                objectName: "workbench-pill-icon"
                Accessible.ignored: true
                visible: !pill.busy && pill.icon !== 0
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 15
                text: OrvexIcons.glyph(pill.icon)
                color: pill.foregroundColor
            }
            Text {
                objectName: "workbench-pill-label"
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: pill.foregroundColor
            }
        }
    }
}
