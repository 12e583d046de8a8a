import QtQuick
import OrvexDeck

// A collapsible task log: a "详细信息" header that expands a scrollable monospace box of
// the lines the owner keeps (a list of texts or a one-role model of them). It shows every
// line, starts at the first one and keeps its expanded state from the first drawing on
// (a later initiallyExpanded is ignored).
Item {
    id: panel

    property var lines: []
    property bool initiallyExpanded: false
    property bool expanded: false

    readonly property bool empty: scroller.count === 0
    readonly property int _motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)
    readonly property var _logStyle: OrvexTextStyles.style(12, Font.Normal, 0, 1.4)

    Component.onCompleted: expanded = initiallyExpanded

    implicitWidth: 320
    implicitHeight: 36 + (expanded ? 8 + body.height : 0)
    height: implicitHeight
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: panel._motionMs; easing.type: Easing.InOutQuad } }

    OrvexTapTarget {
        id: header
        objectName: "product-log-header"
        width: panel.width
        height: 36
        onTap: () => { panel.expanded = !panel.expanded }
        semanticLabel: panel.expanded ? "详细信息，已展开" : "详细信息，已收起"
        borderRadius: 8
        pressedScale: 0.98

        Text {
            Accessible.ignored: true
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            text: "详细信息"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 0
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            id: chevron
            objectName: "product-log-chevron"
            Accessible.ignored: true
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 20
            text: OrvexIcons.glyph(0xE06D)
            color: OrvexTheme.palette.textTertiary
            rotation: panel.expanded ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: panel._motionMs; easing.type: Easing.InOutQuad } }
        }
    }

    Rectangle {
        id: body
        objectName: "product-log-body"
        y: 36 + 8
        width: panel.width
        height: Math.max(80, Math.min(180, (panel.empty ? placeholder.implicitHeight : scroller.contentHeight) + 28))
        visible: panel.expanded || panel.height > 36
        radius: 12
        color: OrvexTheme.palette.fill

        Text {
            id: placeholder
            objectName: "product-log-empty"
            x: 14
            y: 14
            width: parent.width - 28
            visible: panel.empty
            wrapMode: Text.Wrap
            text: "暂无任务日志。"
            font.family: "monospace"
            font.pixelSize: 12
            lineHeightMode: Text.FixedHeight
            lineHeight: panel._logStyle.lineHeight
            color: OrvexTheme.palette.textTertiary
        }

        // One row per line, built only while in sight: a task's whole log stays
        // scrollable however long it grows.
        ListView {
            id: scroller
            objectName: "product-log-scroller"
            anchors.fill: parent
            anchors.margins: 14
            clip: true
            model: panel.lines
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            reuseItems: true

            delegate: Text {
                objectName: "product-log-line"
                required property string modelData
                width: ListView.view.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: modelData
                font.family: "monospace"
                font.pixelSize: 12
                lineHeightMode: Text.FixedHeight
                lineHeight: panel._logStyle.lineHeight
                color: OrvexTheme.palette.textSecondary
            }
        }
    }
}
