import QtQuick
import OrvexDeck

// One servo's control beside it on the arm picture, 120 x 100: its number, the pulse
// slider (0..1000) with the ends' meanings, the pulse as a number, and the deviation
// slider (-100..100). Both sliders pass every step of a drag on at once, rounded.
Item {
    id: control

    property int servo: 1
    property string lowLabel
    property string highLabel
    property int pulse: 500
    property int deviation: 0
    property var pulseAction: null
    property var deviationAction: null
    // What lies behind the control, blurred into its card while glass blur is allowed.
    property Item backdrop: null

    objectName: "brevian-servo-" + servo
    width: 120
    height: 100

    OrvexBackdropBlur {
        anchors.fill: parent
        visible: control.backdrop !== null && OrvexAccessibility.glassBlurEnabled
        source: control.backdrop
        sigma: 14
        cornerRadius: 10
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(OrvexTheme.palette.surface.r, OrvexTheme.palette.surface.g, OrvexTheme.palette.surface.b, 0.55)
        border.width: 1
        border.color: OrvexTheme.palette.border
    }

    Text {
        x: 0
        y: 0
        width: 120
        height: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "ID:" + control.servo
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    OrvexSlider {
        objectName: "brevian-servo-" + control.servo + "-slider"
        x: 2
        y: 17
        width: 116
        height: 28
        min: 0
        max: 1000
        value: Math.max(0, Math.min(1000, control.pulse))
        semanticLabel: "舵机位置"
        activeColor: OrvexTheme.palette.accent
        onChanged: typeof control.pulseAction === "function" ? value => control.pulseAction(Math.round(value)) : null
    }
    Text {
        x: 0
        y: 51
        width: 38
        height: 21
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: control.lowLabel
        font.pixelSize: 12
        color: OrvexTheme.palette.textSecondary
    }
    Text {
        x: 82
        y: 51
        width: 38
        height: 21
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: control.highLabel
        font.pixelSize: 12
        color: OrvexTheme.palette.textSecondary
    }
    BrevianValueField {
        objectName: "brevian-servo-" + control.servo + "-value"
        inputKey: "brevian-servo-" + control.servo + "-value-input"
        x: 40
        y: 46
        width: 41
        value: control.pulse
        action: control.pulseAction
    }
    Text {
        objectName: "brevian-servo-" + control.servo + "-deviation"
        x: 5
        y: 78
        width: 31
        height: 16
        verticalAlignment: Text.AlignVCenter
        text: String(control.deviation)
        font.pixelSize: 11
        color: OrvexTheme.palette.textSecondary
    }
    OrvexSlider {
        objectName: "brevian-servo-" + control.servo + "-deviation-slider"
        x: 30
        y: 73
        width: 60
        height: 28
        min: -100
        max: 100
        value: Math.max(-100, Math.min(100, control.deviation))
        semanticLabel: "舵机偏差"
        onChanged: typeof control.deviationAction === "function"
            ? value => control.deviationAction(Math.round(value)) : null
    }
}
