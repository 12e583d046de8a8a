import QtQuick
import OrvexDeck

// A section caption in a menu: never chosen, takes no focus and no pointer input.
Item {
    id: header

    property string label
    property string trailingLabel

    readonly property var _style: OrvexTextStyles.style(11.5, Font.DemiBold)

    implicitHeight: 28
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: trailing.visible ? trailing.left : parent.right
        anchors.rightMargin: trailing.visible ? 8 : 14
        anchors.verticalCenter: parent.verticalCenter
        text: header.label
        font: header._style.font
        color: OrvexTheme.palette.textTertiary
        elide: Text.ElideRight
    }
    Text {
        id: trailing
        visible: header.trailingLabel.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: header.trailingLabel
        font: OrvexTextStyles.style(11.5, Font.Normal).font
        color: OrvexTheme.palette.textTertiary
    }
}
