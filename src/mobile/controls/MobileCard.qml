import QtQuick
import OrvexDeck

// The Android look's elevated card: radius 24, the theme's surface at 96 % opacity over a
// soft shadow of elevation 5. Its content goes inside `padding`.
Item {
    id: card

    property real padding: 0
    property real radius: 24
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    OrvexBoxShadow {
        width: card.width
        height: card.height
        boxRadius: card.radius
        blurRadius: 10
        offsetY: 3
        color: Qt.rgba(0, 0, 0, MobileTheme.dark ? 0.45 : 0.18)
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Qt.rgba(MobileTheme.material.scheme.surface.r, MobileTheme.material.scheme.surface.g,
                       MobileTheme.material.scheme.surface.b, 0.96)
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
    }
}
