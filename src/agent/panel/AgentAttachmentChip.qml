import QtQuick
import OrvexDeck

// One pending or sent attachment: a thumbnail (pictures whose data decodes) or a file
// icon, the name and size, and a remove button when `onRemove` is given.
Rectangle {
    id: chip

    property var attachment: ({})
    property var onRemove: null

    readonly property bool _removable: typeof onRemove === "function"
    objectName: "agent-attachment-" + (attachment.id || "")
    width: Math.min(220, row.implicitWidth + 5 + (_removable ? 3 : 9))
    height: Math.max(38, row.implicitHeight + 8)
    radius: 7
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: OrvexTheme.palette.border

    Row {
        id: row
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7

        Rectangle {
            width: 30
            height: 30
            radius: 5
            color: OrvexTheme.palette.fill
            clip: true
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: thumbnail
                anchors.fill: parent
                visible: chip.attachment.thumbnail && status !== Image.Error
                source: chip.attachment.thumbnail || ""
                sourceSize: Qt.size(60, 60)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Text {
                anchors.centerIn: parent
                visible: !thumbnail.visible
                font.family: OrvexIcons.family
                font.pixelSize: 16
                // image-off, remote file, file
                text: OrvexIcons.glyph(chip.attachment.thumbnail ? 0xE1C0 : chip.attachment.isRemoteFile ? 0xE327 : 0xE0C0)
                color: chip.attachment.isRemoteFile && !chip.attachment.thumbnail ? OrvexTheme.palette.accent
                                                                                 : OrvexTheme.palette.textTertiary
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(Math.max(nameText.implicitWidth, sizeText.implicitWidth),
                            220 - 5 - 30 - 7 - (chip._removable ? 3 + 28 + 3 : 9))
            Text {
                id: nameText
                width: parent.width
                text: chip.attachment.name || ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(11.5, Font.Medium).font
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                id: sizeText
                text: chip.attachment.sizeText || ""
                font: OrvexTextStyles.style(11, Font.Normal).font
                color: OrvexTheme.palette.textTertiary
            }
        }

        OrvexIconButton {
            visible: chip._removable
            anchors.verticalCenter: parent.verticalCenter
            objectName: "agent-attachment-remove-" + (chip.attachment.id || "")
            icon: 0xE1B2
            iconSize: 15
            size: 28
            tooltip: "移除附件"
            color: OrvexTheme.palette.textTertiary
            onPressed: chip._removable ? () => chip.onRemove() : null
        }
    }
}
