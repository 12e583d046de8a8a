import QtQuick
import OrvexDeck

// The colour roles every view of the setup wizard reads, for the current theme.
QtObject {
    readonly property var _c: OrvexTheme.colors
    readonly property var _p: OrvexTheme.palette
    readonly property bool dark: OrvexTheme.dark

    function _alpha(color, a) { return Qt.rgba(color.r, color.g, color.b, a) }

    readonly property color accent: _p.accent
    readonly property color onAccent: _p.onAccent
    readonly property color surface: _c.surface
    readonly property color border: _p.border
    readonly property color divider: _p.separator
    readonly property color strongText: _p.textPrimary
    readonly property color secondaryText: _p.textSecondary
    readonly property color mutedText: _p.textTertiary
    readonly property color selectedRowFill: _alpha(_p.accent, dark ? 0.16 : 0.08)
    readonly property color accentTint: _alpha(_p.accent, dark ? 0.18 : 0.1)
    readonly property color accentBorder: _alpha(_p.accent, dark ? 0.72 : 0.62)
    readonly property color fieldFill: _p.fill
    readonly property color glassFill: dark ? Qt.rgba(0.11, 0.11, 0.12, 0.72) : Qt.rgba(1, 1, 1, 0.74)
    readonly property color glassBorder: dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.9)
    readonly property color glassText: _p.textPrimary
    readonly property color success: _p.success
    readonly property color error: _p.danger
    readonly property color errorBorder: _alpha(_p.danger, 0.55)
    readonly property color neutralFill: _p.fillStrong
    readonly property color disabledAccentLabel: _alpha(_p.onAccent, 0.72)
    readonly property color shadow: _p.shadow
    readonly property color softShadow: _alpha(_p.accent, dark ? 0.28 : 0.2)
}
