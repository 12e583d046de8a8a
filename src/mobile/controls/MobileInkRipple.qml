import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// The Android look's ink ripple over a pressable surface: on a press a circle of ink
// grows from the press point until it covers the surface, and fades once the press
// ends. It keeps to the surface's rounded corners.
Item {
    id: ripple

    property bool pressed: false
    // Where the press landed, in the ripple's coordinates.
    property point origin: Qt.point(width / 2, height / 2)
    property real radius: 0
    property color color: Qt.rgba(MobileTheme.material.scheme.onSurface.r, MobileTheme.material.scheme.onSurface.g,
                                  MobileTheme.material.scheme.onSurface.b, 0.12)

    visible: ink.opacity > 0
    layer.enabled: visible
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: ripple.width
            height: ripple.height
            radius: ripple.radius
        }
    }

    onPressedChanged: {
        if (pressed) {
            fade.stop()
            grow.stop()
            ink.centre = origin
            ink.size = 0
            ink.opacity = 1
            // Far enough to reach the surface's farthest corner from the press.
            const dx = Math.max(origin.x, width - origin.x)
            const dy = Math.max(origin.y, height - origin.y)
            grow.to = 2 * Math.sqrt(dx * dx + dy * dy)
            grow.start()
        } else {
            fade.start()
        }
    }

    Rectangle {
        id: ink
        objectName: "mobile-ink-ripple"
        property point centre
        property real size: 0
        x: centre.x - size / 2
        y: centre.y - size / 2
        width: size
        height: size
        radius: size / 2
        color: ripple.color
        opacity: 0
    }

    NumberAnimation {
        id: grow
        target: ink
        property: "size"
        duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(280)
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: fade
        target: ink
        property: "opacity"
        to: 0
        duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(200)
        easing.type: Easing.Linear
    }
}
