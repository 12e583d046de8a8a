import QtQuick
import OrvexDeck

// One camera of the camera step: its title and role badge, its live preview when the
// runtime is ready, and the three role pills.
Rectangle {
    id: card

    // {title, id, role, roleLabel, previewKey}
    property var camera: ({})
    property string interpreter
    property var onRole: null

    readonly property var _palette: OrvexTheme.palette
    readonly property bool _hasRole: camera.role !== undefined && camera.role !== "unused"
    readonly property var _roles: [
        { value: "environment", label: "环境相机" },
        { value: "follower", label: "从臂相机" },
        { value: "unused", label: "不使用" },
    ]

    implicitHeight: body.height + 32
    radius: 14
    color: _palette.surface
    border.width: 1
    border.color: _hasRole ? _palette.accent : _palette.border

    Column {
        id: body
        x: 16
        y: 16
        width: card.width - 32

        Row {
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.camera.title || ""
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: card._palette.textPrimary
            }
            Rectangle {
                objectName: "lerobot-camera-role-badge-" + (card.camera.id || "")
                visible: card._hasRole
                anchors.verticalCenter: parent.verticalCenter
                width: badge.implicitWidth + 16
                height: badge.implicitHeight + 8
                radius: 8
                color: Qt.alpha(card._palette.accent, 0.16)
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: card.camera.roleLabel || ""
                    font.pixelSize: Math.round(12.5)
                    font.weight: Font.DemiBold
                    color: card._palette.accent
                }
            }
        }
        Item {
            visible: previewTile.visible
            width: 1
            height: 12
        }
        LeRobotCameraPreviewTile {
            id: previewTile
            objectName: card.camera.previewKey || ""
            visible: card.interpreter.length > 0 && (card.camera.id || "").trim().length > 0
            width: parent.width
            interpreter: card.interpreter
            source: card.camera.id || ""
        }
        Item {
            width: 1
            height: 14
        }
        Row {
            id: roles
            width: parent.width
            spacing: 10
            Repeater {
                model: card._roles
                LeRobotCameraRolePill {
                    objectName: "lerobot-camera-role-" + modelData.value + "-" + (card.camera.id || "")
                    width: (roles.width - 20) / 3
                    label: modelData.label
                    selected: card.camera.role === modelData.value
                    onTap: () => { if (card.onRole) card.onRole(modelData.value) }
                }
            }
        }
    }
}
