import QtQuick
import OrvexDeck

// The glass surface of the workbench frame: translucent glass (glassPanel, glassStroke
// border) for the sidebar material unless opaque materials are preferred, the opaque
// surface colour otherwise; the sidebar material casts a soft shadow. The content is
// clipped to the surface's box.
//
// Translucent glass blurs what lies behind it (`backdrop`: the item drawn beneath the
// surface, which must not hold the surface) with a Gaussian of `blurSigma`, clipped to
// the rounded box, while glass blur is enabled.
Item {
    id: surface

    property real borderRadius: 20
    property int material: OrvexStyle.Content
    property real blurSigma: 18
    property Item backdrop: null
    default property alias content: clipBox.data

    readonly property bool opaquePreferred: OrvexAccessibility.prefersOpaqueMaterials
    readonly property bool translucent: material !== OrvexStyle.Content && !opaquePreferred
    readonly property bool blurred: translucent && OrvexAccessibility.glassBlurEnabled
    readonly property color fillColor: translucent ? OrvexTheme.palette.glassPanel : OrvexTheme.palette.surface
    readonly property color borderColor: opaquePreferred ? OrvexTheme.palette.textPrimary
                                       : translucent ? OrvexTheme.palette.glassStroke
                                       : OrvexTheme.palette.border
    readonly property bool hasShadow: material === OrvexStyle.Sidebar

    Loader {
        anchors.fill: parent
        active: surface.hasShadow
        sourceComponent: OrvexSoftShadow {
            objectName: "orvex-glass-shadow"
            cornerRadius: surface.borderRadius
            verticalOffset: 1
            blurRadius: 4
            color: Qt.rgba(OrvexTheme.palette.shadowSoft.r, OrvexTheme.palette.shadowSoft.g, OrvexTheme.palette.shadowSoft.b, 0.18)
        }
    }

    OrvexBackdropBlur {
        objectName: "orvex-glass-blur"
        anchors.fill: parent
        visible: surface.blurred
        source: surface.backdrop
        sigma: surface.blurSigma
        cornerRadius: surface.borderRadius
    }

    Rectangle {
        objectName: "orvex-glass-fill"
        anchors.fill: parent
        radius: surface.borderRadius
        color: surface.fillColor
    }

    Item {
        id: clipBox
        anchors.fill: parent
        clip: true
    }

    Rectangle {
        objectName: "orvex-glass-border"
        anchors.fill: parent
        radius: surface.borderRadius
        color: "transparent"
        border.width: 1
        border.color: surface.borderColor
    }
}
