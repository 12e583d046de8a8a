import QtQuick
import OrvexDeck

// A wizard's step button: `forward` is the filled accent step onwards, otherwise the
// outlined way back. Because its background is set, hover and press show it at 0.88
// and 0.76, and while disabled the forward button shows the accent at 0.32.
OrvexActionButton {
    id: navButton

    property bool forward: true

    readonly property color _disabledForeground: {
        const t = OrvexTheme.colors.textTertiary
        return Qt.rgba(t.r, t.g, t.b, OrvexTheme.dark ? 0.62 : 0.52)
    }

    role: forward ? OrvexActionRole.Primary : OrvexActionRole.Secondary
    appearance: forward ? OrvexActionAppearance.Filled : OrvexActionAppearance.Outlined
    iconPosition: forward ? OrvexButtonIconPosition.Trailing : OrvexButtonIconPosition.Leading
    // The way back in the secondary text colour: in the tertiary one it looked as faint
    // as its own disabled state in the dark theme.
    foregroundColor: forward ? OrvexTheme.palette.onAccent : OrvexTheme.palette.textSecondary
    disabledForegroundColor: _disabledForeground
    backgroundColor: forward ? OrvexTheme.palette.accent : OrvexTheme.colors.surface
    borderColor: forward ? OrvexTheme.palette.accent : OrvexTheme.palette.border
    minHeight: 46
    minWidth: 132
    horizontalInset: 14
    borderRadius: 7
    textStyle: OrvexTextStyles.style(16, Font.DemiBold, 0)
}
