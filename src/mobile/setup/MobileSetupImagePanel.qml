import QtQuick
import OrvexDeck

// A picture, fitted whole, in a box of the given aspect ratio on the card background.
Rectangle {
    id: panel

    property bool isIOS: false
    property string asset
    property real aspectRatio: 1.18

    implicitHeight: width / aspectRatio
    radius: 18
    color: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.cardColor

    Image {
        objectName: "mobile-setup-image"
        anchors.fill: parent
        anchors.margins: 12
        source: panel.asset.length > 0 ? "qrc:/OrvexDeck/" + panel.asset : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: true
    }
}
