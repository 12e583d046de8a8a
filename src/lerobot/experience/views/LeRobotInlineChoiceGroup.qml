import QtQuick
import OrvexDeck

// A few options side by side, equally wide (stacked below 620), each with its title, a
// small badge and its detail; the selected one has the accent border. Choosing calls
// onChanged(value); null disables the group, which still marks the selected option and
// draws its texts muted.
Flow {
    id: group

    // [{ value, title, detail, badge, recommended, selected }]
    property var options: []
    property var onChanged: null

    readonly property bool _stacked: width < 620
    readonly property bool _enabled: typeof onChanged === "function"
    readonly property real _optionWidth: _stacked ? width
                                                   : (width - spacing * Math.max(0, options.length - 1)) / Math.max(1, options.length)

    spacing: 8

    Repeater {
        model: group.options
        OrvexTapTarget {
            id: option
            required property var modelData
            objectName: "lerobot-choice-" + modelData.value
            width: group._optionWidth
            implicitHeight: body.implicitHeight + 24
            selected: modelData.selected === true
            semanticLabel: modelData.title
            borderRadius: 10
            onTap: group._enabled ? () => group.onChanged(option.modelData.value) : null

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: option.modelData.selected === true ? OrvexTheme.palette.fill : OrvexTheme.palette.surface
                border.width: option.modelData.selected === true ? 1.4 : 1
                border.color: option.modelData.selected === true ? OrvexTheme.palette.accent : OrvexTheme.palette.border
            }
            Column {
                id: body
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        text: option.modelData.title
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: group._enabled ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textTertiary
                    }
                    LeRobotSmallStatusBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        label: option.modelData.badge ?? ""
                        tone: option.modelData.recommended === true ? "done" : "pending"
                    }
                }
                Text {
                    width: parent.width
                    text: option.modelData.detail ?? ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: group._enabled ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textTertiary
                }
            }
        }
    }
}
