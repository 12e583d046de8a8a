import QtQuick
import OrvexDeck

// Shown while the root restores the stored login: the look's background (iOS: the system
// background; Android: the scheme's surface) with its activity indicator in the middle.
Rectangle {
    id: screen

    property bool isIOS: false

    objectName: "mobile-bootstrap"
    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface

    MobileActivityIndicator {
        objectName: "mobile-bootstrap-indicator"
        anchors.centerIn: parent
        isIOS: screen.isIOS
    }
}
