import QtQuick
import OrvexDeck

// A step's introduction: its icon in an accent-bordered tile, title, body and note.
Item {
    id: intro

    property int icon: 0
    property string title
    property string body
    property string note

    SetupPalette { id: tone }

    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(400, intro.width)
        spacing: 14
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 16
            color: tone.accentTint
            border.width: 1
            border.color: tone.accentBorder
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 28
                text: OrvexIcons.glyph(intro.icon)
                color: tone.accent
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: intro.title
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: tone.strongText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: intro.body
            font.pixelSize: 14
            lineHeight: 1.3
            color: tone.secondaryText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: intro.note
            font.pixelSize: 12
            lineHeight: 1.3
            color: tone.mutedText
        }
    }
}
