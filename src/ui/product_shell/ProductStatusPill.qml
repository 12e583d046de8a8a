import QtQuick
import OrvexDeck

// A small status pill. It has no tone of its own: owners pass one of the palette's tone
// triples, e.g. (success, successBackground, successBorder) for "已连接".
Rectangle {
    id: pill

    property string label
    property color foreground: OrvexTheme.palette.textTertiary
    property color background: OrvexTheme.palette.fill
    property color borderColor: OrvexTheme.palette.border

    implicitWidth: text.implicitWidth + 18
    implicitHeight: text.implicitHeight + 8
    radius: height / 2
    color: background
    border.width: 1
    border.color: borderColor
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        id: text
        Accessible.ignored: true
        anchors.centerIn: parent
        text: pill.label
        font.pixelSize: 12
        font.weight: Font.Medium
        font.letterSpacing: 0
        color: pill.foreground
    }
}
