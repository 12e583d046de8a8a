import QtQuick
import OrvexDeck

// A button of a dialog's action row: filled for the primary role, outlined otherwise.
OrvexActionButton {
    appearance: role === OrvexActionRole.Primary ? OrvexActionAppearance.Filled : OrvexActionAppearance.Outlined
    minHeight: 32
    minWidth: 72
    horizontalInset: 12
    borderRadius: 7
    iconPosition: OrvexButtonIconPosition.Leading
}
