import QtQuick
import OrvexDeck

// The like icon and count; a button only with onTap, accent when liked.
OrvexTapTarget {
    id: control

    property int likes: 0
    property bool liked: false

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 24
    width: implicitWidth
    height: implicitHeight
    semanticLabel: (liked ? "取消点赞，当前 " : "点赞，当前 ") + likes

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 14
            text: OrvexIcons.glyph(0xE0F2) // heart
            color: control.liked || (control.interactive && control.hovered) ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: String(control.likes)
            color: OrvexTheme.palette.textSecondary
        }
    }
}
