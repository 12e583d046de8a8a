import QtQuick
import OrvexDeck

// One selectable firmware card: the purpose icon, a caption with the chip badge, the
// title, an optional subtitle, and a radio mark. Without onTap it cannot be hovered or
// activated, even when it is selected.
WorkbenchHoverable {
    id: card

    property int icon: 0
    property string badge
    property string caption
    property string title
    property string subtitle
    property bool selected: false

    readonly property bool showsSubtitle: subtitle.trim().length > 0
    readonly property color _accent: OrvexTheme.palette.accent
    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180)

    borderRadius: 16
    pressedScale: 0.99

    component Fade: ColorAnimation {
        duration: card._changeMs
        easing.type: Easing.Bezier
        easing.bezierCurve: OrvexPageMotion.pageCurve
    }

    Rectangle {
        id: frame
        objectName: "embedded-firmware-card-frame"
        width: card.width
        height: card.height
        radius: 16
        color: card.selected ? Qt.rgba(card._accent.r, card._accent.g, card._accent.b, OrvexTheme.dark ? 0.16 : 0.08)
                             : OrvexTheme.palette.surface
        border.width: card.selected ? 1.6 : 1
        border.color: card.selected ? card._accent
                    : card.hovered ? Qt.rgba(card._accent.r, card._accent.g, card._accent.b, 0.4)
                                   : OrvexTheme.palette.border
        Behavior on color { Fade {} }
        Behavior on border.color { Fade {} }

        Item {
            anchors.fill: parent
            anchors.margins: 14

            Rectangle {
                id: purposeIcon
                objectName: "embedded-firmware-purpose-icon"
                width: 52
                height: 52
                anchors.verticalCenter: parent.verticalCenter
                radius: 12
                color: card.selected ? Qt.rgba(card._accent.r, card._accent.g, card._accent.b, 0.16) : OrvexTheme.palette.fill
                Behavior on color { Fade {} }
                Text {
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 24
                    text: OrvexIcons.glyph(card.icon)
                    color: card.selected ? card._accent : OrvexTheme.palette.textSecondary
                    Behavior on color { Fade {} }
                }
            }

            Column {
                anchors.left: purposeIcon.right
                anchors.leftMargin: 14
                anchors.right: radio.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Item {
                    width: parent.width
                    height: Math.max(captionText.implicitHeight, chipBadge.height)
                    Text {
                        id: captionText
                        objectName: "embedded-firmware-caption"
                        anchors.left: parent.left
                        anchors.right: chipBadge.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: card.caption
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textTertiary
                    }
                    Rectangle {
                        id: chipBadge
                        objectName: "embedded-firmware-badge"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(130, badgeText.implicitWidth + 16)
                        height: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: "transparent"
                        border.width: 1
                        border.color: OrvexTheme.palette.border
                        Text {
                            id: badgeText
                            objectName: "embedded-firmware-badge-text"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, 130 - 16)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: card.badge
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: OrvexTheme.palette.textSecondary
                        }
                    }
                }
                Text {
                    objectName: "embedded-firmware-title"
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: card.title
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: card.hovered && !card.selected ? card._accent : OrvexTheme.palette.textPrimary
                    Behavior on color { Fade {} }
                }
                Text {
                    objectName: "embedded-firmware-subtitle"
                    visible: card.showsSubtitle
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: card.subtitle
                    font.pixelSize: 12
                    color: OrvexTheme.palette.textSecondary
                }
            }

            Rectangle {
                id: radio
                objectName: "embedded-firmware-radio"
                width: 22
                height: 22
                radius: 11
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                color: card.selected ? card._accent : "transparent"
                border.width: card.selected ? 0 : 1.2
                border.color: OrvexTheme.palette.border
                Behavior on color { Fade {} }
                Text {
                    visible: card.selected
                    anchors.centerIn: parent
                    font.family: OrvexIcons.family
                    font.pixelSize: 14
                    text: OrvexIcons.glyph(0xE06C)
                    color: OrvexTheme.palette.onAccent
                }
            }
        }
    }
}
