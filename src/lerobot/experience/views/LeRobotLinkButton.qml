import QtQuick
import OrvexDeck

// A plain text button with less horizontal space than the others.
OrvexActionButton {
    role: OrvexActionRole.Primary
    appearance: OrvexActionAppearance.Plain
    minHeight: 32
    horizontalInset: 6
}
