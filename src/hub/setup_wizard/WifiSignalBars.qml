import QtQuick
import OrvexDeck

// Four bars (5, 9, 13 and 17 high) of which `bars` are lit.
Item {
    id: meter

    property int bars: 0

    SetupPalette { id: tone }

    implicitWidth: 24
    implicitHeight: 18

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 3
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.bottom: parent.bottom
                width: 3
                height: 5 + 4 * index
                radius: 1
                color: index < meter.bars ? tone.strongText
                                          : Qt.rgba(tone.mutedText.r, tone.mutedText.g, tone.mutedText.b, 0.28)
            }
        }
    }
}
