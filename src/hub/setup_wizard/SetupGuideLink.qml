import QtQuick
import OrvexDeck

// The footer's hint towards the connection guide (no action of its own).
Row {
    SetupPalette { id: tone }

    spacing: 6
    Text {
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 14
        text: OrvexIcons.glyph(0xE082) // circle-help
        color: tone.mutedText
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "遇到问题？"
        font.pixelSize: 13
        color: tone.mutedText
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "查看连接指南"
        font.pixelSize: 13
        font.weight: Font.Medium
        color: tone.accent
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 13
        text: OrvexIcons.glyph(0xE0B9) // external-link
        color: tone.accent
    }
}
