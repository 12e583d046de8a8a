import QtQuick
import OrvexDeck

// One task card of the configuration dashboard; `card` is a row of the state's overview
// (a locked card already carries the lock and the task to finish first). A locked card
// stays tappable: the navigation opens the blocking task instead.
WorkbenchHoverable {
    id: task

    property var card: ({})
    property var onOpen: null

    readonly property color _toneColor: card.tone === "done" ? OrvexTheme.palette.success
                                        : card.tone === "running" ? OrvexTheme.palette.accent
                                        : OrvexTheme.palette.textTertiary
    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    objectName: card.key || "lerobot-step"
    height: 88
    borderRadius: 12
    pressedScale: 0.985
    semanticLabel: (card.title || "") + "，" + (card.statusLabel || "")
    onTap: task.onOpen

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: OrvexTheme.palette.surface
        border.width: task.hovered ? 1.2 : 1
        border.color: task.hovered ? OrvexTheme.palette.accent : OrvexTheme.palette.border
        Behavior on border.color { ColorAnimation { duration: task._changeMs } }

        Rectangle {
            id: tile
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 10
            color: OrvexTheme.palette.fill
            LeRobotGlyph {
                objectName: "lerobot-task-glyph"
                anchors.centerIn: parent
                glyph: task.card.glyph || 0
                size: 20
                color: task._toneColor
            }
            Rectangle {
                objectName: "lerobot-task-done-mark"
                visible: task.card.tone === "done"
                x: parent.width - 12
                y: parent.height - 12
                width: 16
                height: 16
                radius: 8
                color: OrvexTheme.palette.success
                LeRobotGlyph {
                    anchors.centerIn: parent
                    glyph: 0xE06C
                    size: 11
                    color: OrvexTheme.palette.onAccent
                }
            }
        }
        Column {
            x: tile.x + tile.width + 14
            anchors.verticalCenter: parent.verticalCenter
            width: statusColumn.x - x - 12
            spacing: 4
            Row {
                width: parent.width
                spacing: 8
                Text {
                    width: Math.min(implicitWidth, parent.width - numberText.width - 8)
                    text: task.card.title || ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                    elide: Text.ElideRight
                }
                Text {
                    id: numberText
                    text: task.card.number || ""
                    font.pixelSize: 12
                    color: OrvexTheme.palette.textTertiary
                }
            }
            Text {
                width: parent.width
                text: task.card.description || ""
                font.pixelSize: 13
                color: OrvexTheme.palette.textSecondary
                elide: Text.ElideRight
            }
        }
        Column {
            id: statusColumn
            x: chevron.x - width - 8
            anchors.verticalCenter: parent.verticalCenter
            width: 88
            spacing: 4
            LeRobotSmallStatusBadge {
                objectName: "lerobot-task-status"
                anchors.right: parent.right
                label: task.card.statusLabel || ""
                tone: task.card.tone || "pending"
            }
            Text {
                objectName: "lerobot-task-detail"
                width: parent.width
                visible: (task.card.detail || "").length > 0
                horizontalAlignment: Text.AlignRight
                text: task.card.detail || ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
                elide: Text.ElideLeft
            }
        }
        LeRobotGlyph {
            id: chevron
            x: parent.width - width - 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE06F
            size: 16
            color: OrvexTheme.palette.textTertiary
        }
    }
}
