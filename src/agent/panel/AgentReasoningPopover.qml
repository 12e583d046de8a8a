import QtQuick
import OrvexDeck

// The reasoning popover: the chosen level over a track of the model's levels. Every
// step along the track is saved at once; the top level plays its effect.
Item {
    id: popover

    property AgentComposerController controller: null
    property rect placement: Qt.rect(0, 0, 258, 116)

    readonly property var efforts: controller ? controller.reasoningEfforts : []
    property int index: controller ? controller.reasoningIndex : 0
    readonly property bool maxed: efforts.length >= 2 && index === efforts.length - 1
    readonly property bool reduced: OrvexAccessibility.reduceNonEssentialMotion

    function select(i) {
        const clamped = Math.max(0, Math.min(efforts.length - 1, i))
        if (clamped === index)
            return
        index = clamped
        controller.requestReasoningEffort(clamped)
    }

    Rectangle {
        id: card
        objectName: "agent-reasoning-popover"
        x: popover.placement.x
        y: popover.placement.y
        width: popover.placement.width
        height: content.implicitHeight + 30
        radius: 14
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
        opacity: 0
        Component.onCompleted: opacity = 1
        Behavior on opacity {
            NumberAnimation { duration: popover.reduced ? 0 : OrvexPageMotion.duration(140); easing.type: Easing.OutCubic }
        }

        OrvexBoxShadow {
            width: parent.width
            height: parent.height
            z: -1
            boxRadius: 14
            blurRadius: 30
            offsetY: 8
            color: Qt.rgba(0, 0, 0, OrvexTheme.dark ? 0.24 : 0.10)
        }

        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 0
            Row {
                spacing: 8
                Text {
                    text: "思考"
                    font: OrvexTextStyles.style(14, Font.DemiBold).font
                    color: OrvexTheme.palette.textSecondary
                }
                Text {
                    objectName: "agent-reasoning-current-value"
                    text: popover.efforts.length > popover.index ? popover.efforts[popover.index].label : ""
                    font: OrvexTextStyles.style(14, Font.DemiBold).font
                    color: popover.maxed ? OrvexTheme.palette.accent : OrvexTheme.palette.textPrimary
                }
            }
            Item { width: 1; height: 10 }
            Item {
                width: parent.width
                height: faster.implicitHeight
                Text {
                    id: faster
                    text: "更快"
                    font: OrvexTextStyles.style(12.5, Font.Normal).font
                    color: OrvexTheme.palette.textTertiary
                }
                Text {
                    anchors.right: parent.right
                    text: "更强"
                    font: OrvexTextStyles.style(12.5, Font.Normal).font
                    color: OrvexTheme.palette.textTertiary
                }
            }
            Item { width: 1; height: 8 }
            AgentReasoningTrack {
                width: parent.width
                controller: popover.controller
                efforts: popover.efforts
                index: popover.index
                maxed: popover.maxed
                onSelect: i => popover.select(i)
            }
        }
    }
}
