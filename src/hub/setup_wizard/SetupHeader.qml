import QtQuick
import OrvexDeck

// The wizard's header: the back button and the series title.
Row {
    id: header

    property var onBack: null
    property var title: null

    SetupPalette { id: tone }

    height: 44
    spacing: 14
    ProductExperienceBackButton {
        objectName: "jetson-setup-back"
        anchors.verticalCenter: parent.verticalCenter
        onPressed: () => { if (typeof header.onBack === "function") header.onBack() }
    }
    Text {
        objectName: "jetson-setup-title"
        anchors.verticalCenter: parent.verticalCenter
        text: header.title ? header.title : "Jetson&树莓派系列"
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: tone.strongText
    }
}
