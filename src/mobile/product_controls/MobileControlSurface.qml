import QtQuick
import OrvexDeck

// A card of the controls section: radius 14, a 1-pixel border in the card-border colour,
// 14 of padding around its one child, on the iOS secondary grouped background or the
// Material low surface container.
Rectangle {
    id: surface

    property bool isIOS: false
    property real padding: 14
    default property alias content: inner.data

    // The iOS secondary grouped background: white on light, 0xFF1C1C1E on dark.
    color: isIOS ? (MobileTheme.dark ? "#1C1C1E" : "#FFFFFF") : MobileTheme.material.scheme.surfaceContainerLow
    radius: 14
    border.width: 1
    border.color: MobileTheme.material.cardBorder
    implicitHeight: inner.childrenRect.height + 2 * padding

    Item {
        id: inner
        x: surface.padding
        y: surface.padding
        width: surface.width - 2 * surface.padding
        height: surface.height - 2 * surface.padding
    }
}
