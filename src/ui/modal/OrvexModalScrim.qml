import QtQuick
import OrvexDeck

// Dims the window behind a dialog with black at alpha 0.3 × progress and, while glass
// blur is on, blurs what lies beneath with a Gaussian of sigma 18 × progress. A tap
// calls `onDismiss` (null: inert). While the dialog closes or is gone, taps pass through.
Item {
    id: scrim

    // Eased entry progress; values outside 0..1 are clamped.
    property real progress: 0
    property var onDismiss: null
    // An OrvexRouteStatus value.
    property int status: OrvexRouteStatus.Completed
    // What is blurred: the screens beneath the dialogs unless told otherwise.
    property Item source: OrvexModalHost.backdrop

    readonly property real clamped: Math.max(0, Math.min(1, progress))
    readonly property bool blurs: OrvexAccessibility.glassBlurEnabled && clamped > 0 && source !== null
    readonly property bool passesTaps: status === OrvexRouteStatus.Reverse || status === OrvexRouteStatus.Dismissed

    objectName: "orvex-modal-scrim"

    // The kit's backdrop blur: it blurs at a reduced resolution, so a sigma of 18 gets
    // its full reach of three sigmas (a sampled Gaussian capped at 31 pixels cut it short).
    OrvexBackdropBlur {
        objectName: "orvex-modal-scrim-blur"
        anchors.fill: parent
        visible: scrim.blurs
        source: scrim.blurs ? scrim.source : null
        sigma: 18 * scrim.clamped
    }
    Rectangle {
        objectName: "orvex-modal-scrim-dim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.3 * scrim.clamped)
    }
    MouseArea {
        anchors.fill: parent
        enabled: !scrim.passesTaps
        acceptedButtons: Qt.AllButtons
        onClicked: {
            if (typeof scrim.onDismiss === "function")
                scrim.onDismiss()
        }
    }
}
