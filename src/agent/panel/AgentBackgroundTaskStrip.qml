import QtQuick
import OrvexDeck

// The robot commands the agent moved into the background, each with its stop button;
// with several, folded to the first one until expanded.
Rectangle {
    id: strip

    required property AgentPanelController controller
    property bool expanded: false
    readonly property var tasks: controller.runningTasks
    readonly property bool several: tasks.length > 1

    objectName: "agent-background-task-strip"
    implicitHeight: 28 + 8 + (expanded ? 4 + tasks.length * 30 : 0)
    radius: 8
    color: OrvexTheme.colors.backgroundRaised
    border.width: 1
    border.color: OrvexTheme.palette.border

    component Command: Text {
        property var task
        text: task ? task.command : ""
        elide: Text.ElideRight
        maximumLineCount: 1
        font: OrvexTextStyles.monospace(11.5).font
        color: OrvexTheme.palette.textTertiary
    }
    component StopButton: OrvexIconButton {
        property var task
        property AgentPanelController controller
        objectName: "agent-background-task-stop-" + (task ? task.id : "")
        size: 28
        icon: 0xE083
        iconSize: 17
        tooltip: "停止后台任务"
        color: OrvexTheme.palette.textSecondary
        onPressed: () => controller.stopBackgroundTask(task.id)
    }

    Item {
        id: headerRow
        x: 10
        y: 4
        width: strip.width - 16
        height: 28
        OrvexSpinner {
            id: spinner
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            strokeWidth: 1.5
        }
        Text {
            id: title
            objectName: "agent-background-task-title"
            anchors.left: spinner.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: strip.controller.backgroundTaskTitle
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textSecondary
        }
        Command {
            objectName: "agent-background-task-command"
            visible: !strip.expanded && strip.tasks.length > 0
            task: strip.tasks.length > 0 ? strip.tasks[0] : null
            anchors.left: title.right
            anchors.leftMargin: 10
            anchors.right: headerStop.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
        }
        StopButton {
            id: headerStop
            visible: !strip.expanded && strip.tasks.length > 0
            task: strip.tasks.length > 0 ? strip.tasks[0] : null
            controller: strip.controller
            anchors.right: expand.visible ? expand.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
        OrvexIconButton {
            id: expand
            objectName: "agent-background-task-expand"
            visible: strip.several
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            size: 28
            icon: strip.expanded ? 0xE070 : 0xE06D
            iconSize: 17
            tooltip: strip.expanded ? "收起后台任务" : "展开后台任务"
            color: OrvexTheme.palette.textTertiary
            onPressed: () => strip.expanded = !strip.expanded
        }
    }

    Column {
        visible: strip.expanded
        x: 10
        y: headerRow.y + headerRow.height + 4
        width: headerRow.width
        Repeater {
            model: strip.expanded ? strip.tasks : []
            delegate: Item {
                id: taskRow
                required property var modelData
                width: parent.width
                height: 30
                Command {
                    task: taskRow.modelData
                    x: 20
                    width: rowStop.x - 24
                    anchors.verticalCenter: parent.verticalCenter
                }
                StopButton {
                    id: rowStop
                    task: taskRow.modelData
                    controller: strip.controller
                    x: parent.width - width - (strip.several ? 28 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
