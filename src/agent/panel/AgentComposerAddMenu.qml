import QtQuick
import OrvexDeck

// The composer's add menu: a spinner while files are read, the menu (attachments, plan
// mode) while it may act, else a dimmed button.
Item {
    id: addMenu

    property AgentComposerController controller: null

    readonly property bool _busy: controller !== null && controller.attachmentsBusy
    readonly property bool _enabled: controller !== null && !controller.running && controller.connected

    OrvexSpinner {
        objectName: "agent-composer-add-menu"
        visible: addMenu._busy
        anchors.centerIn: parent
        size: 14
        strokeWidth: 1.6
    }

    OrvexMenuButton {
        objectName: "agent-composer-add-menu"
        visible: !addMenu._busy && addMenu._enabled
        anchors.centerIn: parent
        icon: 0xE13D
        iconSize: 17
        size: 28
        tooltip: "添加上下文"
        menuWidth: 210
        entries: [
            { value: "attachment", label: "添加图片或文件", icon: 0xE12D },
            { value: "plan", label: "计划模式", icon: 0xE1D0, selected: addMenu.controller !== null && addMenu.controller.planMode }
        ]
        onOpenChanged: open => addMenu.controller.popoverChanged(open)
        onSelected: value => {
            if (!addMenu._enabled)
                return
            if (value === "plan")
                addMenu.controller.setPlanMode(!addMenu.controller.planMode)
            else
                addMenu.controller.requestPick()
        }
    }

    OrvexIconButton {
        objectName: "agent-composer-add-menu"
        visible: !addMenu._busy && !addMenu._enabled
        anchors.centerIn: parent
        icon: 0xE13D
        iconSize: 18
        size: 28
        tooltip: "添加上下文"
    }
}
