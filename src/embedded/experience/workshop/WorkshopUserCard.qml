import QtQuick
import OrvexDeck

// An author's card over the gallery: avatar, name, handle, bio, figures and the
// approved works in the gallery's list.
Item {
    id: window

    property var panel: null
    property string username
    // Opens a work's detail window once the card has closed.
    property var onOpenFirmware: null

    readonly property alias controller: controller

    anchors.fill: parent

    WorkshopUserCardController {
        id: controller
        panel: window.panel
        username: window.username
    }

    Rectangle {
        id: card
        objectName: "workshop-user-card"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(460, window.width - 64))
        height: Math.min(window.height - 48, content.implicitHeight + 40)
        radius: 22
        color: OrvexTheme.palette.surface
        border.color: OrvexTheme.palette.border
        MouseArea { anchors.fill: parent }

        OrvexIconButton {
            objectName: "workshop-user-close"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            icon: 0xE1B2
            tooltip: "关闭"
            onPressed: () => OrvexModalRoute.close()
        }

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 20
            spacing: 10

            Item {
                width: parent.width
                height: 92
                Rectangle {
                    anchors.centerIn: parent
                    width: 100
                    height: 100
                    radius: 50
                    color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.16)
                }
                OrvexAvatar {
                    objectName: "workshop-user-avatar"
                    anchors.centerIn: parent
                    size: 84
                    initial: controller.initial
                    image: controller.hasAvatar ? controller.avatar : null
                    loading: controller.loading
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: 19
                font.weight: Font.Bold
                text: controller.username
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                objectName: "workshop-user-handle"
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: 12
                text: controller.handle
                color: OrvexTheme.palette.textTertiary
            }
            Text {
                objectName: "workshop-user-bio"
                visible: controller.hasProfile && controller.bio !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 13
                text: controller.bio
                color: OrvexTheme.palette.textSecondary
            }
            Row {
                id: figures
                width: parent.width
                height: 58
                readonly property var cells: (controller.showsAge ? [{ label: "注册时长", value: controller.ageText }] : [])
                    .concat([{ label: "创意工坊发布", value: String(controller.workCount) },
                             { label: "获赞", value: String(controller.likesTotal) }])
                Repeater {
                    model: figures.cells
                    delegate: Item {
                        required property var modelData
                        required property int index
                        objectName: "workshop-user-stat-" + index
                        width: figures.width / figures.cells.length
                        height: figures.height
                        Rectangle { visible: index > 0; width: 1; height: parent.height - 16; y: 8; color: OrvexTheme.palette.separator }
                        Column {
                            anchors.centerIn: parent
                            spacing: 2
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: 17
                                font.weight: Font.Bold
                                text: modelData.value
                                color: OrvexTheme.palette.textPrimary
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: 11
                                text: modelData.label
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                    }
                }
                Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: OrvexTheme.palette.separator }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: OrvexTheme.palette.separator }
            }
            Text {
                visible: controller.workCount === 0
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 12
                font.pixelSize: 13
                text: "还没有公开发布的固件。"
                color: OrvexTheme.palette.textTertiary
            }
            ListView {
                id: works
                visible: controller.workCount > 0
                width: parent.width
                height: Math.min(contentHeight, Math.max(120, window.height - 48 - 360))
                clip: true
                spacing: 8
                model: controller.works
                delegate: WorkbenchHoverable {
                    required property var modelData
                    objectName: "workshop-user-work-" + modelData.id
                    width: works.width
                    height: 56
                    borderRadius: 12
                    onTap: () => {
                        const open = window.onOpenFirmware
                        const id = modelData.id
                        OrvexModalRoute.close()
                        if (typeof open === "function")
                            open(id)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: parent.hovered ? OrvexTheme.palette.fillStrong : OrvexTheme.palette.fill
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 10
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                font.family: OrvexIcons.family
                                font.pixelSize: 20
                                text: OrvexIcons.glyph(modelData.icon)
                                color: OrvexTheme.palette.textSecondary
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 120
                                Text {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    font.pixelSize: 13
                                    font.weight: Font.Bold
                                    text: modelData.name
                                    color: OrvexTheme.palette.textPrimary
                                }
                                Text {
                                    font.pixelSize: 11
                                    text: modelData.line
                                    color: OrvexTheme.palette.textTertiary
                                }
                            }
                            WorkshopLikeControl {
                                objectName: "workshop-usercard-like-" + modelData.id
                                anchors.verticalCenter: parent.verticalCenter
                                likes: modelData.likes
                                liked: modelData.liked
                                onTap: controller.panel && controller.panel.signedIn ? () => controller.like(modelData.id) : null
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                font.family: OrvexIcons.family
                                font.pixelSize: 14
                                text: OrvexIcons.glyph(0xE06F)
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                    }
                }
            }
        }
    }
}
