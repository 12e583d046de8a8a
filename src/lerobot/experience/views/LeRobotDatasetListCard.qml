import QtQuick
import OrvexDeck

// The project in the dataset page's side column: its name, task and what was verified;
// the current project has an accent border and a "当前" badge.
Rectangle {
    id: card

    property string title
    property string subtitle
    property string detail
    property bool current: false

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: OrvexTheme.palette.surface
    border.width: current ? 1.4 : 1
    border.color: current ? OrvexTheme.palette.accent : OrvexTheme.palette.border

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, badge.height)
            Text {
                id: titleText
                width: parent.width - (badge.visible ? badge.width + 8 : 0)
                text: card.title
                font.pixelSize: 17
                font.weight: Font.DemiBold
                font.family: "monospace"
                color: OrvexTheme.palette.textPrimary
                elide: Text.ElideRight
            }
            LeRobotSmallStatusBadge {
                id: badge
                objectName: "lerobot-dataset-current-badge"
                visible: card.current
                anchors.right: parent.right
                label: "当前"
                tone: "running"
            }
        }
        Text {
            width: parent.width
            text: card.subtitle
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "lerobot-dataset-list-detail"
            width: parent.width
            text: card.detail
            font.pixelSize: 12
            font.family: "monospace"
            color: OrvexTheme.palette.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
