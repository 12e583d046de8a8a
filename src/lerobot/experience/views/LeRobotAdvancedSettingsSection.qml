import QtQuick
import OrvexDeck

// A collapsible group of settings most users never need: a header button (settings
// glyph, title, description, chevron) over the children, revealed by height and fade
// over 180 ms (at once with reduced motion). A later initiallyExpanded true opens a
// collapsed section; false never closes it.
Column {
    id: section

    property string title
    property string description
    property bool initiallyExpanded: false
    default property alias content: body.data

    property bool expanded: initiallyExpanded
    readonly property bool _reduced: OrvexAccessibility.reduceNonEssentialMotion
    readonly property int _revealMs: _reduced ? 0 : OrvexPageMotion.duration(180)
    readonly property int _chevronMs: _reduced ? 0 : OrvexPageMotion.duration(250)
    readonly property int _hoverMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)
    // cubic-bezier(0.22, 1.0, 0.36, 1.0), both ways
    readonly property var _curve: [0.22, 1.0, 0.36, 1.0, 1, 1]
    property real _reveal: expanded ? 1 : 0

    function toggle() { expanded = !expanded }

    onInitiallyExpandedChanged: if (initiallyExpanded && !expanded) expanded = true

    spacing: 0
    Behavior on _reveal {
        enabled: section._revealMs > 0
        NumberAnimation { duration: section._revealMs; easing.type: Easing.BezierSpline; easing.bezierCurve: section._curve }
    }

    WorkbenchHoverable {
        id: header
        objectName: "lerobot-advanced-settings-header"
        width: parent.width
        height: headerColumn.implicitHeight + 20
        borderRadius: 8
        pressedScale: 0.99
        semanticLabel: section.title + (section.expanded ? "，已展开" : "，已收起")
        onTap: () => section.toggle()
        Accessible.role: Accessible.Button
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: OrvexTheme.palette.fillStrong
            opacity: header.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: section._hoverMs } }
        }
        LeRobotGlyph {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE154
            size: 16
        }
        Column {
            id: headerColumn
            x: 36
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 72
            spacing: 2
            Text {
                width: parent.width
                text: section.title
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: section.description
                font.pixelSize: 12
                color: OrvexTheme.palette.textSecondary
                wrapMode: Text.Wrap
            }
        }
        LeRobotGlyph {
            objectName: "lerobot-advanced-settings-chevron"
            x: parent.width - width - 10
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE06D
            size: 18
            rotation: section.expanded ? 180 : 0
            Behavior on rotation {
                enabled: section._chevronMs > 0
                NumberAnimation { duration: section._chevronMs; easing.type: Easing.BezierSpline; easing.bezierCurve: section._curve }
            }
        }
    }
    Item {
        objectName: "lerobot-advanced-settings-body"
        width: parent.width
        height: (body.height + 12) * section._reveal
        opacity: section._reveal
        visible: section._reveal > 0
        clip: true
        Column {
            id: body
            y: 12
            width: parent.width
            spacing: 12
        }
    }
}
