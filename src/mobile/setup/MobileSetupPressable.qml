import QtQuick
import OrvexDeck

// A tappable rounded card of the onboarding lists whose border shows the selection: the
// accent (72 %, thicker) when selected, else the thin card border. The iOS look dims while
// pressed; the Android look grows an ink ripple.
OrvexTapTarget {
    id: surface

    property bool isIOS: false
    property color background: "transparent"
    property real radius: 16

    borderRadius: radius
    pressedScale: 1
    pointerExitCancelsPress: true

    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: surface.background
        opacity: surface.isIOS && surface.pressed ? 0.7 : 1
    }
    MobileInkRipple {
        anchors.fill: parent
        radius: surface.radius
        pressed: !surface.isIOS && surface.pressed
        origin: surface.pressPoint
    }
    Rectangle {
        z: 2
        anchors.fill: parent
        radius: surface.radius
        color: "transparent"
        border.width: surface.selected ? 2 : 1
        border.color: surface.selected ? Qt.rgba(0xF8 / 255, 0x92 / 255, 0x32 / 255, 0.72)
                                       : surface.isIOS ? MobileTheme.ios.separator : MobileTheme.material.cardBorder
    }
}
