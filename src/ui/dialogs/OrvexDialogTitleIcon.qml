import QtQuick
import OrvexDeck

// A small badge beside a dialog's title.
Rectangle {
    property int icon: 0

    implicitWidth: 30
    implicitHeight: 30
    radius: 8
    color: OrvexTheme.palette.fill

    Text {
        anchors.centerIn: parent
        font.family: OrvexIcons.family
        font.pixelSize: 17
        text: OrvexIcons.glyph(parent.icon)
        color: OrvexTheme.palette.accent
    }
}
