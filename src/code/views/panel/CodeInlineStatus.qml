import QtQuick
import OrvexDeck

// A status strip of the explorer: icon and text on a tint of the status colour, with an
// optional close button.
Rectangle {
    id: strip

    property string text
    property color statusColor: OrvexTheme.palette.accent
    property int icon: 0
    property var onClose: null

    implicitHeight: Math.max(36, label.implicitHeight + 16)
    color: Qt.rgba(statusColor.r, statusColor.g, statusColor.b, 0.08)

    Rectangle { width: parent.width; height: 1; color: OrvexTheme.palette.separator }

    Text {
        id: glyph
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: OrvexIcons.glyph(strip.icon)
        font.family: OrvexIcons.family
        font.pixelSize: 14
        color: strip.statusColor
    }
    Text {
        id: label
        objectName: "code-inline-status-text"
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: close.visible ? close.left : parent.right
        anchors.rightMargin: close.visible ? 4 : 10
        anchors.verticalCenter: parent.verticalCenter
        text: strip.text
        maximumLineCount: 2
        elide: Text.ElideRight
        wrapMode: Text.Wrap
        font: OrvexTextStyles.style(11.5, Font.Normal, 0).font
        color: OrvexTheme.palette.textPrimary
    }
    OrvexIconButton {
        id: close
        objectName: "code-inline-status-close"
        visible: typeof strip.onClose === "function"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        size: 24
        iconSize: 14
        icon: 0xE1B2 // x
        tooltip: "关闭"
        onPressed: strip.onClose
    }
}
