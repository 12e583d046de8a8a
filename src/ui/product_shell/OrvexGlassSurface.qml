import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// The glass surface of the workbench frame: translucent glass (glassPanel, glassStroke
// border) for the sidebar material unless opaque materials are preferred, the opaque
// surface colour otherwise; the sidebar material casts a soft shadow. The content is
// clipped to the surface's box.
Item {
    id: surface

    property real borderRadius: 20
    property int material: OrvexStyle.Content
    property real blurSigma: 18
    default property alias content: clipBox.data

    readonly property bool opaquePreferred: OrvexAccessibility.prefersOpaqueMaterials
    readonly property bool translucent: material !== OrvexStyle.Content && !opaquePreferred
    // Behind a surface of this window lies only the glass background, which is one
    // colour, so the blur is a flag for owners that place surfaces over pictures.
    readonly property bool blurred: translucent && OrvexAccessibility.glassBlurEnabled
    readonly property color fillColor: translucent ? OrvexTheme.palette.glassPanel : OrvexTheme.palette.surface
    readonly property color borderColor: opaquePreferred ? OrvexTheme.palette.textPrimary
                                       : translucent ? OrvexTheme.palette.glassStroke
                                       : OrvexTheme.palette.border
    readonly property bool hasShadow: material === OrvexStyle.Sidebar

    Rectangle {
        id: shadowShape
        anchors.fill: parent
        radius: surface.borderRadius
        color: "black"
        visible: false
    }
    Loader {
        anchors.fill: parent
        active: surface.hasShadow
        sourceComponent: DropShadow {
            objectName: "orvex-glass-shadow"
            source: shadowShape
            verticalOffset: 1
            radius: 4
            samples: 9
            color: Qt.rgba(OrvexTheme.palette.shadowSoft.r, OrvexTheme.palette.shadowSoft.g, OrvexTheme.palette.shadowSoft.b, 0.18)
            transparentBorder: true
        }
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
