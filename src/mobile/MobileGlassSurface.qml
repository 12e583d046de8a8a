import QtQuick
import OrvexDeck

// The phone views' frosted glass: what `backdrop` draws behind the surface, blurred with a
// Gaussian of `sigma` (28 unless told) and clipped to `radius`, under the fill and a
// 1-point border of the platform's brightness (not the app's theme). It always blurs,
// whatever the accessibility settings. The content goes inside `padding`.
Item {
    id: surface

    // What lies behind the surface; it must not hold the surface.
    property Item backdrop: null
    property real padding: 0
    property real radius: 0
    // The blur's sigma: 28 for panels, 30 for the modal sheet.
    property real sigma: 28
    // An ancestor's movement that shifts the surface within the backdrop (a scroll).
    property var follows: null
    default property alias content: inner.data

    implicitHeight: inner.childrenRect.height + 2 * padding

    // Made only over a backdrop: a surface without one (a card on the page) has nothing
    // to blur and would pay for the blur's capture items all the same.
    Loader {
        anchors.fill: parent
        active: surface.backdrop !== null
        sourceComponent: OrvexBackdropBlur {
            objectName: "mobile-glass-blur"
            source: surface.backdrop
            sigma: surface.sigma
            cornerRadius: surface.radius
            follows: surface.follows
        }
    }
    Rectangle {
        objectName: "mobile-glass-fill"
        anchors.fill: parent
        radius: surface.radius
        color: MobileTheme.glassFill
        border.width: 1
        border.color: MobileTheme.glassBorder
    }
    Item {
        id: inner
        x: surface.padding
        y: surface.padding
        width: surface.width - 2 * surface.padding
        height: surface.height - 2 * surface.padding
    }
}
