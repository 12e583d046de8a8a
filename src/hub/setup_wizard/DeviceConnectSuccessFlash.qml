import QtQuick
import OrvexDeck

// The one-shot confirmation over a newly connected card: a frosted scrim with the
// success check for 1580 ms, then scrim and check fade out over 320 ms while the
// connected dot fades in and stays. Runs once per card; jumps to its end when animations
// are off. Takes no pointer input.
Item {
    id: flash

    property real progress: 0
    // What lies behind the scrim (the card's picture), blurred when glass blur is on.
    property Item backdrop: null

    readonly property real elapsedMs: 1900 * progress
    readonly property real fade: Math.max(0, Math.min(1, (elapsedMs - 1580) / 320))

    SetupPalette { id: tone }

    objectName: "jetson-device-connected-dot"
    enabled: false

    NumberAnimation on progress {
        id: run
        running: false
        from: 0
        to: 1
        duration: 1900
    }
    Component.onCompleted: {
        if (OrvexPageMotion.animationsDisabled)
            progress = 1
        else
            run.start()
    }

    Item {
        objectName: "jetson-device-success-scrim"
        anchors.fill: parent
        visible: 1 - flash.fade > 0.001
        OrvexBackdropBlur {
            anchors.fill: parent
            visible: OrvexAccessibility.glassBlurEnabled && flash.backdrop !== null
            source: visible ? flash.backdrop : null
            sigma: 18 * (1 - flash.fade)
            cornerRadius: 12
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: tone.glassFill
            opacity: 1 - flash.fade
        }
        SuccessCheck {
            anchors.centerIn: parent
            size: 56
            opacity: 1 - flash.fade
        }
    }
    DeviceCardConnectedDot {
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        visible: flash.fade > 0.001
        opacity: flash.fade
    }
}
