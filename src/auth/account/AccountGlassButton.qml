import QtQuick
import OrvexDeck

// An outlined secondary button with a leading icon, at least 34 px high.
OrvexActionButton {
    role: OrvexActionRole.Secondary
    appearance: OrvexActionAppearance.Outlined
    minHeight: 34
    horizontalInset: 14
}
