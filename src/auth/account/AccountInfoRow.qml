import QtQuick
import OrvexDeck

// A labelled value card of the account information page, with an optional icon action.
Rectangle {
    id: row

    property string label
    property string value
    property int actionIcon: 0
    property string actionTooltip
    property var onAction: null

    implicitHeight: 62
    radius: 10
    color: OrvexTheme.colors.elevatedSurface
    border.width: 1
    border.color: OrvexTheme.colors.border

    Column {
        anchors.left: parent.left
        anchors.right: action.visible ? action.left : parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            text: row.label
            color: OrvexTheme.colors.textTertiary
            font: OrvexTextStyles.style(11.5, Font.Normal).font
        }
        Text {
            width: parent.width
            text: row.value
            color: OrvexTheme.colors.textPrimary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    OrvexIconButton {
        id: action
        objectName: row.objectName.length > 0 ? row.objectName + "-action" : ""
        visible: row.actionIcon !== 0
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 30
        iconSize: 15
        icon: row.actionIcon
        tooltip: row.actionTooltip
        onPressed: row.onAction
    }
}
