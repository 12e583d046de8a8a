import QtQuick
import OrvexDeck

// The account page's avatar: a circle of 76 with the picture scaled to cover it, or
// without one the initial in 30-point bold accent on the accent at 16 % opacity.
OrvexAvatar {
    property string name

    objectName: "mobile-account-avatar"
    size: 76
    initial: AccountIdentity.initialOf(name)
    background: Qt.rgba(0xF8 / 255, 0x92 / 255, 0x32 / 255, 0.16)
    foreground: "#F89232"
}
