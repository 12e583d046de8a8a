import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// A live label whose bright band sweeps from left to right every 2 s; plain text in the
// base colour while non-essential motion is reduced.
Item {
    id: shimmer

    property string text
    property var textColor: null // null: the palette's secondary text colour
    property real fontSize: 13.5
    property int fontWeight: Font.DemiBold
    property int maximumLineCount: 1
    property int elide: Text.ElideRight
    property real lineHeight: 1.5

    readonly property color baseColor: textColor !== null && textColor !== undefined
        ? textColor : OrvexTheme.palette.textSecondary
    readonly property color highlightColor: OrvexTheme.dark
        ? Qt.rgba(1, 1, 1, 0.92)
        : Qt.rgba(OrvexTheme.palette.textPrimary.r, OrvexTheme.palette.textPrimary.g, OrvexTheme.palette.textPrimary.b, 0.92)
    readonly property bool plain: OrvexAccessibility.reduceNonEssentialMotion
    readonly property alias sweeping: sweep.running
    property real phase: 0

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    NumberAnimation on phase {
        id: sweep
        from: 0
        to: 1
        duration: 2000
        loops: Animation.Infinite
        running: !shimmer.plain && shimmer.visible
    }
    onPlainChanged: if (plain) phase = 0

    Text {
        id: label
        objectName: "agent-shimmer-label"
        width: shimmer.width > 0 ? shimmer.width : implicitWidth
        text: shimmer.text
        color: shimmer.baseColor
        font.pixelSize: Math.round(shimmer.fontSize)
        font.weight: shimmer.fontWeight
        lineHeight: shimmer.lineHeight
        maximumLineCount: shimmer.maximumLineCount
        elide: shimmer.elide
        wrapMode: shimmer.maximumLineCount > 1 ? Text.Wrap : Text.NoWrap
        visible: shimmer.plain
    }

    Item {
        id: band
        anchors.fill: label
        visible: false
        layer.enabled: !shimmer.plain
        readonly property real w: Math.max(1, label.width)
        Rectangle {
            x: (3 * shimmer.phase - 3) * band.w
            width: 4 * band.w
            height: Math.max(1, label.height)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: shimmer.baseColor }
                GradientStop { position: 0.4; color: shimmer.baseColor }
                GradientStop { position: 0.5; color: shimmer.highlightColor }
                GradientStop { position: 0.6; color: shimmer.baseColor }
                GradientStop { position: 1.0; color: shimmer.baseColor }
            }
        }
    }

    OpacityMask {
        objectName: "agent-shimmer-mask"
        anchors.fill: label
        visible: !shimmer.plain
        source: band
        maskSource: label
    }
}
