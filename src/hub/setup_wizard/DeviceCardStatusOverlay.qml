import QtQuick
import OrvexDeck

// A frosted layer over a whole device card: an icon (or spinner), a text and, with an
// action, a button. Fades in over 180 ms while the card behind it blurs (glass blur on).
Item {
    id: overlay

    property bool errorStyle: false
    property bool spinner: false
    property int icon: 0
    property string text
    property string actionLabel
    property string actionKey
    property var onAction: null
    // What lies behind the overlay (the card's picture), blurred when glass blur is on.
    property Item backdrop: null

    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    SetupPalette { id: tone }

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: overlay._fadeMs } }

    OrvexBackdropBlur {
        anchors.fill: parent
        visible: OrvexAccessibility.glassBlurEnabled && overlay.backdrop !== null
        source: visible ? overlay.backdrop : null
        sigma: 18 * overlay.opacity
        cornerRadius: 12
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: tone.glassFill
        border.width: 1
        border.color: overlay.errorStyle ? tone.errorBorder : tone.glassBorder
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 8
        OrvexSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: overlay.spinner
            size: 18
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !overlay.spinner
            font.family: OrvexIcons.family
            font.pixelSize: 18
            text: OrvexIcons.glyph(overlay.icon)
            color: overlay.errorStyle ? tone.error : tone.glassText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: overlay.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: overlay.errorStyle ? 6 : 2
            font.pixelSize: 12
            color: tone.glassText
        }
        OrvexActionButton {
            objectName: overlay.actionKey
            anchors.horizontalCenter: parent.horizontalCenter
            visible: overlay.actionLabel.length > 0
            label: overlay.actionLabel
            role: OrvexActionRole.Primary
            appearance: OrvexActionAppearance.Filled
            minHeight: 34
            onPressed: overlay.onAction
        }
    }
}
