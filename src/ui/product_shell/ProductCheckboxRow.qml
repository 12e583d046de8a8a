import QtQuick
import OrvexDeck

// A check box with a title and a second line of explanation; the whole row is the hit
// area. It never changes `value` itself: a tap calls onChanged(!value). No onChanged
// disables it (dimmed box and title, no taps or keys).
OrvexTapTarget {
    id: row

    property bool value: false
    property var onChanged: null
    property string title
    property string subtitle

    readonly property bool active: typeof onChanged === "function"
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property var _subtitleStyle: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.35)

    onTap: active ? () => row.onChanged(!row.value) : null
    semanticLabel: title + "。" + subtitle
    borderRadius: 8
    pressedScale: 0.98
    implicitWidth: 22 + 12 + Math.max(titleText.implicitWidth, subtitleText.implicitWidth)
    implicitHeight: Math.max(22, textColumn.implicitHeight) + 18

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: value

    Rectangle {
        id: box
        objectName: "product-checkbox-box"
        readonly property color accent: OrvexTheme.palette.accent
        x: 0
        y: 9
        width: 22
        height: 22
        radius: 6
        color: Qt.rgba(accent.r, accent.g, accent.b, !row.value ? 0 : row.active ? 1 : 0.45)
        border.width: 1.5
        border.color: row.value ? "transparent" : OrvexTheme.palette.border
        Behavior on color { ColorAnimation { duration: row._fadeMs } }
        Behavior on border.color { ColorAnimation { duration: row._fadeMs } }

        Text {
            objectName: "product-checkbox-check"
            Accessible.ignored: true
            anchors.centerIn: parent
            visible: row.value
            font.family: OrvexIcons.family
            font.pixelSize: 15
            text: OrvexIcons.glyph(0xE06C)
            color: OrvexTheme.palette.onAccent
        }
    }

    Column {
        id: textColumn
        x: 22 + 12
        y: 9 + 1
        width: Math.max(0, row.width - x)
        spacing: 3

        Text {
            id: titleText
            objectName: "product-checkbox-title"
            Accessible.ignored: true
            width: parent.width
            wrapMode: Text.Wrap
            text: row.title
            font.pixelSize: 14
            font.weight: Font.Medium
            font.letterSpacing: 0
            color: row.active ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textTertiary
        }
        Text {
            id: subtitleText
            Accessible.ignored: true
            width: parent.width
            wrapMode: Text.Wrap
            text: row.subtitle
            font: row._subtitleStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: row._subtitleStyle.lineHeight
            color: OrvexTheme.palette.textTertiary
        }
    }
}
