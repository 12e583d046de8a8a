import QtQuick
import OrvexDeck

// One bubble of the timeline: the user's on the right, every other on the left; a title
// row for tool, reasoning and system messages, the attachments (pictures as 84 by 64
// thumbnails, others and unreadable pictures as chips) and the content: the user's as
// plain selectable text, the others as Markdown through the desktop's renderer (raw
// HTML shows as text, pictures as their link; links go to `onOpenLink`).
Item {
    id: tile

    required property string messageId
    required property string messageRole
    required property string title
    required property string content
    required property bool isError
    required property var attachments

    property QtObject colors: null
    property var onOpenLink: null

    readonly property bool isUser: messageRole === "user"
    readonly property color textColor: isError ? colors.error : colors.label

    objectName: "mobile-agent-message"
    implicitHeight: bubble.height + 9

    Rectangle {
        id: bubble
        objectName: "mobile-agent-bubble"
        readonly property real maxWidth: Math.min(620, tile.width)
        readonly property real innerWidth: maxWidth - 24
        // The user's bubble is as wide as its text (or its attachments) needs.
        readonly property real userWidth: Math.max(userText.visible ? userMeasure.implicitWidth + 2 : 0,
                                                   tile.attachments.length > 0 ? Math.min(innerWidth, tile.attachments.length * 90) : 0, 24)
        width: tile.isUser ? Math.min(maxWidth, userWidth + 24) : maxWidth
        height: stack.height + 19
        x: tile.isUser ? tile.width - width : 0
        radius: 13
        border.width: 1
        color: tile.isError ? tile.colors.errorFill
             : tile.isUser ? Qt.alpha(tile.colors.accent, tile.colors.dark ? 0.22 : 0.10)
             : tile.messageRole === "tool" || tile.messageRole === "reasoning" ? Qt.alpha(tile.colors.lowContainer, 0.72)
             : tile.colors.lowContainer
        border.color: tile.isError ? tile.colors.error
                    : tile.isUser ? Qt.alpha(tile.colors.accent, 0.35) : tile.colors.separator

        Column {
            id: stack
            x: 12
            y: 9
            width: tile.isUser ? bubble.width - 24 : bubble.innerWidth
            spacing: 0

            Row {
                objectName: "mobile-agent-message-title"
                visible: tile.title !== ""
                height: visible ? 22 : 0
                spacing: 5
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 15
                    text: OrvexIcons.glyph(tile.messageRole === "tool" ? 0xE0EC // hammer
                                         : tile.messageRole === "reasoning" ? 0xE1C2 // lightbulb
                                         : 0xE0F9) // info
                    color: tile.colors.secondary
                }
                Text {
                    objectName: "mobile-agent-message-title-text"
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.title
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: tile.colors.secondary
                }
            }

            Flow {
                objectName: "mobile-agent-message-attachments"
                visible: tile.attachments.length > 0
                width: parent.width
                height: visible ? implicitHeight + 7 : 0
                spacing: 6
                Repeater {
                    model: tile.attachments
                    delegate: Item {
                        id: attachment
                        required property var modelData
                        readonly property bool pictureShown: modelData.picture !== "" && thumbnail.status !== Image.Error
                        width: pictureShown ? 84 : chip.width
                        height: pictureShown ? 64 : chip.height
                        Image {
                            id: thumbnail
                            objectName: "mobile-agent-thumbnail"
                            visible: attachment.pictureShown
                            width: 84
                            height: 64
                            sourceSize: Qt.size(84 * Screen.devicePixelRatio, 64 * Screen.devicePixelRatio)
                            source: attachment.modelData.picture
                            asynchronous: true
                            fillMode: Image.PreserveAspectCrop
                        }
                        Rectangle {
                            id: chip
                            objectName: "mobile-agent-attachment-chip"
                            visible: !attachment.pictureShown
                            width: chipRow.implicitWidth + 14
                            height: 24
                            radius: 7
                            color: tile.colors.chipFill
                            Row {
                                id: chipRow
                                x: 7
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    font.family: OrvexIcons.family
                                    font.pixelSize: 14
                                    text: OrvexIcons.glyph(attachment.modelData.image ? 0xE0F6 : 0xE0CC) // image, file-text
                                    color: tile.colors.secondary
                                }
                                Text {
                                    width: Math.min(implicitWidth, 140)
                                    text: attachment.modelData.name
                                    font.pixelSize: 11
                                    elide: Text.ElideRight
                                    color: tile.colors.secondary
                                }
                            }
                        }
                    }
                }
            }

            // The user's text unwrapped: the bubble is no wider than it needs.
            Text {
                id: userMeasure
                visible: false
                text: tile.isUser ? tile.content : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
            }
            TextEdit {
                id: userText
                objectName: "mobile-agent-user-text"
                visible: tile.isUser && tile.content !== ""
                width: stack.width
                text: tile.content
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                color: tile.textColor
            }

            Loader {
                active: !tile.isUser && tile.content !== ""
                visible: active
                width: parent.width
                sourceComponent: AgentMarkdownView {
                    objectName: "mobile-agent-markdown"
                    width: stack.width
                    text: tile.content
                    bodyColor: tile.textColor
                    headingColor: tile.textColor
                    linkColor: tile.colors.accent
                    onOpenLink: link => { if (typeof tile.onOpenLink === "function") tile.onOpenLink(link) }
                }
            }
        }
    }
}
