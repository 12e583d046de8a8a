import QtQuick
import OrvexDeck

// A small semibold label in its tone's colour ("done", "running", "pending").
Rectangle {
    property string label
    property string tone: "pending"

    implicitWidth: badgeText.implicitWidth + 14
    implicitHeight: 20
    radius: 6
    color: OrvexTheme.palette.fill

    Text {
        id: badgeText
        anchors.centerIn: parent
        text: parent.label
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: parent.tone === "done" ? OrvexTheme.palette.success
               : parent.tone === "running" ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
    }
}
