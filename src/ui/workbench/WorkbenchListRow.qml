import QtQuick
import OrvexDeck

// A row of a WorkbenchGroupedList: icon box, title over an optional subtitle, and the
// trailing view (a Component: a toggle, a pill button, an icon...). A row without onTap
// shows no hover; a row never shrinks when pressed.
WorkbenchHoverable {
    id: row

    property int icon: 0
    property string title
    property string subtitle
    property int subtitleMaxLines: 1
    property Component trailing: null
    property bool selected: false

    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property var _titleStyle: OrvexTextStyles.style(14.5, Font.Medium, 0)
    readonly property var _subtitleStyle: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.3)

    semanticLabel: title
    borderRadius: 8
    pressedScale: 1
    implicitWidth: 14 + 34 + 14 + Math.max(titleText.implicitWidth, subtitleText.implicitWidth)
                   + (trailingSlot.item ? 12 + trailingSlot.width : 0) + 14
    implicitHeight: Math.max(58, Math.max(34, textColumn.implicitHeight, trailingSlot.height) + 20)

    Rectangle {
        objectName: "workbench-list-row-background"
        readonly property color strong: OrvexTheme.palette.fillStrong
        width: row.width
        height: row.height
        color: row.selected ? OrvexTheme.palette.accentSoft
             : row.hovered ? strong : Qt.rgba(strong.r, strong.g, strong.b, 0)
        Behavior on color { ColorAnimation { duration: row._fadeMs } }

        Rectangle {
            id: iconBox
            objectName: "workbench-list-row-icon-box"
            readonly property color accent: OrvexTheme.palette.accent
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            radius: 9
            color: row.selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.16) : OrvexTheme.palette.fillStrong

            Text {
                Accessible.ignored: true
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(row.icon)
                color: row.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
            }
        }

        Column {
            id: textColumn
            x: 14 + 34 + 14
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - x - 14 - (trailingSlot.item ? trailingSlot.width + 12 : 0))
            spacing: 2

            Text {
                id: titleText
                objectName: "workbench-list-row-title"
                Accessible.ignored: true
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.title
                font: row._titleStyle.font
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                id: subtitleText
                objectName: "workbench-list-row-subtitle"
                Accessible.ignored: true
                visible: row.subtitle.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                maximumLineCount: row.subtitleMaxLines
                elide: Text.ElideRight
                text: row.subtitle
                font: row._subtitleStyle.font
                lineHeightMode: Text.FixedHeight
                lineHeight: row._subtitleStyle.lineHeight
                color: OrvexTheme.palette.textTertiary
            }
        }

        // Above the row's own tap target: a row without onTap disables that target and
        // everything in it, and one with onTap would take the trailing control's clicks.
        Loader {
            id: trailingSlot
            parent: row
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.trailing
        }
    }
}
