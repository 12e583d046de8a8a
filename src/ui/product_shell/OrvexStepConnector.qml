import QtQuick
import OrvexDeck

// The bar between two steps of a horizontal stepper: a 3-high track that fills with
// the accent colour from the left once the step before it is done.
Item {
    id: connector

    property bool active: false
    property real trackWidth: 64
    property real margin: 4

    implicitWidth: trackWidth + 2 * margin
    implicitHeight: 3

    Rectangle {
        objectName: "orvex-step-connector-track"
        x: connector.margin
        width: connector.trackWidth
        height: 3
        radius: 2
        color: OrvexTheme.palette.separator

        Rectangle {
            objectName: "orvex-step-connector-bar"
            height: 3
            radius: 2
            color: OrvexTheme.palette.accent
            width: connector.active ? connector.trackWidth : 0
            Behavior on width {
                NumberAnimation {
                    duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(250)
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }
}
