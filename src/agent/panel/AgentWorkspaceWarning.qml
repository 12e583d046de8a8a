import QtQuick
import OrvexDeck

// The session fell back to the home folder: why, and "重新选择" to pick another.
Rectangle {
    id: warning

    property string message
    property var onReselect: null

    objectName: "agent-workspace-warning"
    implicitHeight: Math.max(text.implicitHeight, reselect.height) + 14
    radius: 7
    color: OrvexTheme.palette.warningBackground
    border.width: 1
    border.color: OrvexTheme.palette.warningBorder

    Text {
        id: glyph
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: OrvexIcons.glyph(0xE193) // triangle-alert
        font.family: OrvexIcons.family
        font.pixelSize: 16
        color: OrvexTheme.palette.warning
    }
    Text {
        id: text
        objectName: "agent-workspace-warning-text"
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: reselect.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: warning.message
        wrapMode: Text.Wrap
        font: OrvexTextStyles.style(11.5, Font.Normal).font
        color: OrvexTheme.palette.textSecondary
    }
    OrvexActionButton {
        id: reselect
        objectName: "agent-workspace-reselect"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        label: "重新选择"
        role: OrvexActionRole.Secondary
        appearance: OrvexActionAppearance.Plain
        minHeight: 28
        onPressed: warning.onReselect
    }
}
