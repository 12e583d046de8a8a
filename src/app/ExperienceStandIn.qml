import QtQuick
import OrvexDeck

// Stands in for an experience whose screens have not landed: names it and offers the
// way back to where the hub opened it from.
Rectangle {
    id: standIn

    property string title
    property string detail
    property var onBack: null

    color: OrvexTheme.colors.windowBackground

    Row {
        x: 28
        y: 28
        height: 44
        spacing: 14
        ProductExperienceBackButton {
            objectName: "experience-stand-in-back"
            anchors.verticalCenter: parent.verticalCenter
            onPressed: () => { if (typeof standIn.onBack === "function") standIn.onBack() }
        }
        Text {
            objectName: "experience-stand-in-title"
            anchors.verticalCenter: parent.verticalCenter
            text: standIn.title
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.colors.textPrimary
        }
    }
    Text {
        anchors.centerIn: parent
        text: standIn.detail
        font.pixelSize: 14
        color: OrvexTheme.colors.textTertiary
    }
}
