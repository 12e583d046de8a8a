import QtQuick
import OrvexDeck

// A centred message card of the Code section: icon, title, text and an optional button.
MobileGlassSurface {
    id: card

    property bool isIOS: false
    property int glyph: 0
    property string title
    property string text
    property string buttonLabel
    property var onPressed: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: card.isIOS }

    radius: 16
    implicitHeight: 240

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 38
            text: OrvexIcons.glyph(card.glyph)
            color: card.colors.label
            opacity: 0.62
        }
        Item { width: 1; height: 12 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.title
            font.pixelSize: 16
            font.bold: true
            color: card.colors.label
        }
        Item { width: 1; height: 7 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.text
            font.pixelSize: 13
            color: Qt.rgba(card.colors.label.r, card.colors.label.g, card.colors.label.b, 0.68)
        }
        Item { width: 1; height: 16; visible: button.visible }
        MobileFilledButton {
            id: button
            objectName: "mobile-code-message-button"
            visible: card.buttonLabel.length > 0 && typeof card.onPressed === "function"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 220)
            isIOS: card.isIOS
            label: card.buttonLabel
            onPressed: card.onPressed
        }
    }
}
