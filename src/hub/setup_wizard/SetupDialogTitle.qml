import QtQuick
import OrvexDeck

// The title row of the wizard's dialogs: an icon badge and the title.
Row {
    property int icon: 0
    property string text

    spacing: 10
    OrvexDialogTitleIcon { icon: parent.icon }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.text
        font: OrvexTextStyles.style(18, Font.DemiBold).font
        color: OrvexTheme.palette.textPrimary
    }
}
