import QtQuick
import OrvexDeck

// One product of the LeRobot chooser: the picture filling the card under a dark veil,
// the title at the bottom; a disabled card is grey, veiled deeper and marked "暂未开放".
OrvexTapTarget {
    id: card

    property string title
    property string imageAsset
    property bool available: true
    property bool hidden: false
    property var onChoose: null

    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    opacity: hidden ? 0 : 1
    borderRadius: 12
    pressedScale: 0.985
    semanticLabel: available ? title : title + "，暂未开放"
    onTap: available ? card.onChoose : null

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        clip: true
        color: OrvexTheme.palette.fill
        border.width: card.hovered && card.available ? 1.5 : 1
        border.color: card.hovered && card.available
                      ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.76)
                      : OrvexTheme.palette.border
        Behavior on border.color { ColorAnimation { duration: card._changeMs } }

        Image {
            id: picture
            anchors.fill: parent
            anchors.margins: 1
            source: card.imageAsset.length > 0 ? "qrc:/OrvexDeck/" + card.imageAsset : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // Rec. 709 luma for the card that cannot be chosen yet.
            layer.enabled: !card.available
            layer.effect: ShaderEffect {
                fragmentShader: "qrc:/OrvexDeck/assets/shaders/device_greyscale.frag.qsb"
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(0, 0, 0, card.available ? 0.32 : 0.56)
        }
        ProductStatusPill {
            x: 20
            y: 20
            visible: !card.available
            label: "暂未开放"
        }
        Text {
            x: 20
            width: parent.width - 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            text: card.title
            color: "white"
            font.pixelSize: 30
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
}
