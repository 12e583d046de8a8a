import QtQuick
import OrvexDeck

// One workshop picture through the shared picture cache: a pulsing waiting icon, a
// failure icon, or the picture cropped to cover the box (fading in when it arrives
// after the first drawing; dimmed to 45 % when asked).
Rectangle {
    id: cover

    property var panel: null
    property string firmwareId
    property string mediaId
    property bool dimmed: false

    readonly property bool reduced: OrvexAccessibility.reduceNonEssentialMotion
    readonly property int status: picture.status

    color: OrvexTheme.palette.fill
    clip: true

    WorkshopCoverImageItem {
        id: picture
        anchors.fill: parent
        panel: cover.panel
        firmwareId: cover.firmwareId
        mediaId: cover.mediaId
        dimmed: cover.dimmed
        // A view loads once, so the picture only ever turns ready.
        opacity: picture.status === WorkshopCoverImageItem.Ready ? 1 : 0
        Behavior on opacity {
            enabled: !picture.instant && !cover.reduced && !OrvexPageMotion.animationsDisabled
            NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: picture.status !== WorkshopCoverImageItem.Ready
        font.family: OrvexIcons.family
        font.pixelSize: 22
        text: OrvexIcons.glyph(picture.status === WorkshopCoverImageItem.Failed ? 0xE1C0 : 0xE0F6) // image-off / image
        color: OrvexTheme.palette.textTertiary
        opacity: 0.6
        SequentialAnimation on opacity {
            running: picture.status === WorkshopCoverImageItem.Waiting && !cover.reduced
            loops: Animation.Infinite
            NumberAnimation { from: 0.35; to: 0.85; duration: 1100; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.85; to: 0.35; duration: 1100; easing.type: Easing.InOutQuad }
        }
    }
}
