import QtQuick
import OrvexDeck

// A navigation entry of the workbench sidebars: glyph and label on a rounded
// background that shows selection and hover. With iconBuilder (a Component given
// `color`) the glyph is that view, in an 18 by 18 box. Followed by 4 px of space.
OrvexTapTarget {
    id: navItem

    property string label
    property int icon: 0
    property Component iconBuilder: null
    property int maxLines: 1

    readonly property color glyphColor: selected ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    semanticLabel: label
    borderRadius: 10
    pressedScale: 0.98
    implicitWidth: 11 + 18 + 11 + labelText.implicitWidth + 11
    implicitHeight: Math.max(38, labelText.implicitHeight + 16) + 4

    Rectangle {
        objectName: "orvex-nav-item-background"
        readonly property color fill: OrvexTheme.palette.fill
        width: parent.width
        height: parent.height - 4
        radius: 10
        color: navItem.selected ? OrvexTheme.palette.fillStrong
             : navItem.hovered ? fill : Qt.rgba(fill.r, fill.g, fill.b, 0)
        Behavior on color { ColorAnimation { duration: navItem._fadeMs } }

        Item {
            id: glyphBox
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18

            Text {
                objectName: "orvex-nav-item-glyph"
                Accessible.ignored: true
                anchors.centerIn: parent
                visible: navItem.iconBuilder === null
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(navItem.icon)
                color: navItem.glyphColor
            }
            Loader {
                objectName: "orvex-nav-item-icon-view"
                anchors.fill: parent
                active: navItem.iconBuilder !== null
                sourceComponent: navItem.iconBuilder
                onLoaded: if ("color" in item) item.color = Qt.binding(() => navItem.glyphColor)
            }
        }

        Text {
            id: labelText
            objectName: "orvex-nav-item-label"
            Accessible.ignored: true
            x: 11 + 18 + 11
            width: Math.max(0, parent.width - x - 11)
            anchors.verticalCenter: parent.verticalCenter
            text: navItem.label
            maximumLineCount: navItem.maxLines
            wrapMode: navItem.maxLines > 1 ? Text.Wrap : Text.NoWrap
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: navItem.selected ? Font.DemiBold : Font.Normal
            color: navItem.selected ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textSecondary
        }
    }
}
