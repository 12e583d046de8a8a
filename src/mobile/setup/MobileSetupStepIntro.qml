import QtQuick

// A step's title and its hint.
Column {
    id: intro

    property bool isIOS: false
    property string title
    property string hint

    spacing: 6

    MobileSetupColors { id: colors; isIOS: intro.isIOS }

    Text {
        width: parent.width
        text: intro.title
        wrapMode: Text.Wrap
        font.pixelSize: 20
        font.weight: Font.Bold
        color: colors.primaryText
    }
    Text {
        width: parent.width
        visible: intro.hint.length > 0
        text: intro.hint
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: colors.secondaryText
    }
}
