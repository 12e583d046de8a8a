import QtQuick
import OrvexDeck

// One choosable entry of a menu. Enabled entries highlight under the pointer and in
// keyboard focus, and a tap or Enter or Space chooses them; disabled entries do none
// of that and cannot be focused.
OrvexTapTarget {
    id: row

    // A normalised entry (OrvexMenuLayout.normalized).
    property var entry: ({})
    // Called with the entry's value when it is chosen.
    property var onChosen: null

    readonly property bool highlighted: interactive && (hovered || pressed || focusHighlighted)
    readonly property color labelColor: {
        const p = OrvexTheme.palette
        if (entry.destructive)
            return p.danger
        if (entry.enabled)
            return p.textPrimary
        return Qt.rgba(p.textTertiary.r, p.textTertiary.g, p.textTertiary.b, 0.5)
    }
    readonly property bool _hasGlyph: entry.selected || entry.icon > 0
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)

    onTap: entry.enabled && typeof onChosen === "function" ? () => row.onChosen(row.entry.value) : null
    semanticLabel: entry.label
    selected: entry.selected
    pressedScale: 1
    drawsFocusRing: false
    pointerExitCancelsPress: true
    implicitHeight: 34
    // The row's own accessibility node stands for its content.
    Accessible.role: interactive ? Accessible.MenuItem : Accessible.StaticText

    Rectangle {
        objectName: "orvex-menu-row-box"
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        radius: 6
        readonly property color strong: OrvexTheme.palette.fillStrong
        color: row.highlighted ? strong : Qt.rgba(strong.r, strong.g, strong.b, 0)
        border.width: row.focusHighlighted ? 1 : 0
        border.color: OrvexTheme.palette.focusRing
        Behavior on color { ColorAnimation { duration: row._fadeMs } }

        Text {
            id: glyph
            objectName: "orvex-menu-row-glyph"
            Accessible.ignored: true
            visible: row._hasGlyph
            x: 9
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 16
            text: OrvexIcons.glyph(row.entry.selected ? 0xE06C : row.entry.icon)
            color: row.entry.selected ? OrvexTheme.palette.accent : row.labelColor
        }
        Text {
            objectName: "orvex-menu-row-label"
            Accessible.ignored: true
            x: row._hasGlyph ? glyph.x + glyph.implicitWidth + 8 : 9
            width: Math.max(0, parent.width - x - 9)
            anchors.verticalCenter: parent.verticalCenter
            text: row.entry.label
            font: OrvexTextStyles.style(13, Font.Medium).font
            color: row.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
