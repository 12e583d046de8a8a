import QtQuick
import OrvexDeck

// The setup wizard's place in the hub until the wizard lands: names the series being
// set up and offers the way back.
Item {
    id: wizard

    property var title: null
    property var onBack: null

    objectName: "jetson-setup-screen"

    Row {
        x: 28
        y: 28
        height: 44
        spacing: 14
        ProductExperienceBackButton {
            objectName: "jetson-setup-back"
            anchors.verticalCenter: parent.verticalCenter
            onPressed: () => { if (typeof wizard.onBack === "function") wizard.onBack() }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: wizard.title ? wizard.title : "连接新设备"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.colors.textPrimary
        }
    }
    Text {
        anchors.centerIn: parent
        text: "设备连接向导"
        font.pixelSize: 15
        color: OrvexTheme.colors.textTertiary
    }
}
