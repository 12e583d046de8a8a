import QtQuick
import OrvexDeck

// A firmware's poster in the workshop gallery: the 4:3 cover (or its purpose icon),
// the chip pill, the flash pill while it is the busy firmware, then the name, the
// description and a row with the author chip and the like control. The row lies over
// the card's own tap area, so its two controls take their own taps.
Item {
    id: card

    // {id, name, description, username, chipLabel, likes, liked, dimmed, coverId, icon}
    property var firmware: ({})
    property var panel: null
    property bool busy: false
    property var onOpen: null
    property var onAuthor: null
    property var onLike: null

    readonly property bool reduced: OrvexAccessibility.reduceNonEssentialMotion
    readonly property real coverHeight: width * 3 / 4
    readonly property bool hovered: face.hovered || authorChip.hovered || likeControl.hovered
    readonly property alias semanticLabel: face.semanticLabel

    objectName: "workshop-firmware-" + firmware.id

    transform: Translate { y: card.hovered && !card.reduced ? -3 : 0; Behavior on y { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } } }

    WorkbenchHoverable {
        id: face
        anchors.fill: parent
        borderRadius: 16
        pressedScale: 0.99
        semanticLabel: "查看社区固件 " + card.firmware.name
        onTap: card.busy ? null : card.onOpen

    Rectangle {
        width: face.width
        height: face.height
        radius: 16
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: card.hovered ? OrvexTheme.palette.accent : OrvexTheme.palette.border
        clip: true

        Item {
            id: coverArea
            width: parent.width
            height: card.coverHeight
            clip: true

            Loader {
                anchors.fill: parent
                active: card.firmware.coverId !== "" && card.panel !== null && card.panel.signedIn
                scale: card.hovered && !card.reduced ? 1.05 : 1
                Behavior on scale { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
                sourceComponent: WorkshopCoverImage {
                    panel: card.panel
                    firmwareId: card.firmware.id
                    mediaId: card.firmware.coverId
                    dimmed: card.firmware.dimmed
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: !(card.firmware.coverId !== "" && card.panel !== null && card.panel.signedIn)
                color: OrvexTheme.palette.fill
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 40
                    text: OrvexIcons.glyph(card.firmware.icon || 0xE0A9)
                    color: OrvexTheme.palette.textTertiary
                    opacity: card.firmware.dimmed ? 0.45 : 1
                }
            }
            Rectangle {
                x: 10
                y: 10
                height: 22
                width: chipText.implicitWidth + 16
                radius: 11
                color: Qt.rgba(0, 0, 0, 0.55)
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    text: card.firmware.chipLabel || ""
                    color: "white"
                }
            }
            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                width: 26
                height: 26
                radius: 13
                color: OrvexTheme.palette.accent
                opacity: card.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                transform: Translate { y: card.hovered || card.reduced ? 0 : 6; Behavior on y { NumberAnimation { duration: 200 } } }
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 14
                    text: OrvexIcons.glyph(0xE04D) // arrow-up-right
                    color: OrvexTheme.palette.onAccent
                }
            }
            // Made only while the card is the busy one: a gallery creates a card for every
            // firmware scrolled into view, and one at most shows this.
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                height: 30
                active: card.busy
                sourceComponent: Rectangle {
                    objectName: card.panel && card.panel.flashPhase === EmbeddedWorkshopPanelController.Done
                                ? "workshop-card-flashed-" + card.firmware.id : "workshop-card-progress-" + card.firmware.id
                    radius: 15
                    color: Qt.rgba(0, 0, 0, 0.62)
                    readonly property bool done: card.panel !== null && card.panel.flashPhase === EmbeddedWorkshopPanelController.Done
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: parent.parent.done
                            font.family: OrvexIcons.family
                            font.pixelSize: 14
                            text: OrvexIcons.glyph(0xE226)
                            color: OrvexTheme.palette.success
                        }
                        OrvexProgressBar {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !parent.parent.done
                            width: parent.width - progressText.implicitWidth - 8
                            height: 4
                            semanticLabel: card.panel && card.panel.flashPhase === EmbeddedWorkshopPanelController.Writing ? "固件写入进度" : "固件下载进度"
                            value: card.panel ? (card.panel.flashPhase === EmbeddedWorkshopPanelController.Writing
                                                 ? card.panel.writeProgress : card.panel.downloadProgress) : 0
                            color: "white"
                            trackColor: Qt.rgba(1, 1, 1, 0.25)
                        }
                        Text {
                            id: progressText
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            text: card.panel ? card.panel.busyPillText : ""
                            color: "white"
                        }
                    }
                }
            }
        }

        Column {
            anchors.top: coverArea.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            spacing: 4
            Text {
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                text: card.firmware.name || ""
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                text: card.firmware.description || ""
                color: OrvexTheme.palette.textSecondary
            }
        }
    }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        anchors.bottomMargin: 8
        height: 28
        OrvexTapTarget {
            id: authorChip
            objectName: "workshop-author-" + card.firmware.id
            anchors.verticalCenter: parent.verticalCenter
            width: authorText.implicitWidth + 12
            height: 24
            semanticLabel: "查看 @" + card.firmware.username + " 的资料"
            onTap: card.busy ? null : card.onAuthor
            Text {
                id: authorText
                anchors.centerIn: parent
                font.pixelSize: 12
                text: "@" + (card.firmware.username || "")
                color: card.hovered ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
            }
        }
        WorkshopLikeControl {
            id: likeControl
            objectName: "workshop-card-like-" + card.firmware.id
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            likes: card.firmware.likes || 0
            liked: card.firmware.liked || false
            onTap: card.onLike
        }
    }
}
