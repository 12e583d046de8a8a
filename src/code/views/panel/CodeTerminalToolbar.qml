import QtQuick
import OrvexDeck

// The strip above the code terminals: in the classic layout a toggle that opens and
// closes the area, else a plain terminal icon; the terminal tabs; new, restart, close.
Item {
    id: toolbar

    property SshTerminalWorkspace terminals: null
    property bool showToggle: false
    property bool expanded: false
    property var onToggle: null

    readonly property var tabs: terminals ? terminals.tabs : []
    readonly property bool hasActive: terminals !== null && terminals.activeSession !== null

    objectName: showToggle ? "code-terminal-toggle" : "code-terminal-toolbar"
    implicitHeight: 34

    WorkbenchHoverable {
        id: toggle
        objectName: "code-terminal-toggle-button"
        visible: toolbar.showToggle
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        width: toggleRow.implicitWidth + 12
        height: 26
        borderRadius: 6
        pressedScale: 1
        semanticLabel: "终端"
        onTap: () => { if (typeof toolbar.onToggle === "function") toolbar.onToggle() }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: toggle.hovered ? OrvexTheme.colors.hover : "transparent"
        }
        Row {
            id: toggleRow
            anchors.centerIn: parent
            spacing: 0
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: OrvexIcons.glyph(0xE181) // terminal
                font.family: OrvexIcons.family
                font.pixelSize: 15
                color: OrvexTheme.palette.textSecondary
            }
            Item { width: 7; height: 1 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "终端"
                font: OrvexTextStyles.style(12.5, Font.Medium, 0).font
                color: OrvexTheme.palette.textPrimary
            }
            Item { width: 3; height: 1 }
            Text {
                objectName: "code-terminal-chevron"
                anchors.verticalCenter: parent.verticalCenter
                text: OrvexIcons.glyph(toolbar.expanded ? 0xE06D : 0xE070) // chevron-down / chevron-up
                font.family: OrvexIcons.family
                font.pixelSize: 17
                color: OrvexTheme.palette.textSecondary
            }
        }
    }
    Text {
        id: plainIcon
        visible: !toolbar.showToggle
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: OrvexIcons.glyph(0xE181) // terminal
        font.family: OrvexIcons.family
        font.pixelSize: 15
        color: OrvexTheme.palette.textSecondary
    }

    ListView {
        id: strip
        objectName: "code-terminal-tabs"
        visible: toolbar.tabs.length > 0
        anchors.left: toolbar.showToggle ? toggle.right : plainIcon.right
        anchors.leftMargin: 8
        anchors.right: buttons.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        height: 26
        orientation: ListView.Horizontal
        spacing: 3
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: toolbar.tabs
        delegate: WorkbenchHoverable {
            id: tab
            required property var modelData
            readonly property bool selected: toolbar.terminals && modelData.id === toolbar.terminals.activeId
            objectName: "code-" + modelData.id
            width: Math.max(72, Math.min(126, title.implicitWidth + 20))
            height: 26
            borderRadius: 6
            pressedScale: 1
            semanticLabel: modelData.title
            onTap: () => toolbar.terminals.select(tab.modelData.id)
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: tab.selected ? OrvexTheme.colors.selectedFill
                     : tab.hovered ? OrvexTheme.colors.hover : "transparent"
            }
            Text {
                id: title
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 106)
                text: tab.modelData.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(11.5, tab.selected ? Font.DemiBold : Font.Medium, 0).font
                color: tab.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.textSecondary
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        CodeToolbarButton {
            objectName: "code-terminal-new"
            icon: 0xE13D // plus
            label: "新建终端"
            action: toolbar.terminals ? () => toolbar.terminals.createTab() : null
        }
        CodeToolbarButton {
            objectName: "code-terminal-restart"
            icon: 0xE145 // refresh-cw
            label: "重新启动当前终端"
            action: toolbar.hasActive ? () => toolbar.terminals.restartActive() : null
        }
        CodeToolbarButton {
            objectName: "code-terminal-close"
            icon: 0xE1B2 // x
            label: "关闭当前终端"
            action: toolbar.hasActive ? () => toolbar.terminals.closeActive() : null
        }
    }
}
