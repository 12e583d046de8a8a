import QtQuick
import OrvexDeck

// The humanoid's "动作": the robot's stored action groups by category; a row or its play
// button runs the group once, "停止" stops whatever group runs. Taps are not serialised.
// A failed action's line stays above the list, in view wherever the list is scrolled.
WorkbenchPanel {
    id: panel

    property DovrelController controller: null

    objectName: "dovrel-action-panel"
    title: "动作"
    trailing: Component {
        WorkbenchPillButton {
            objectName: "dovrel-action-stop"
            label: "停止"
            icon: 0xE167
            variant: WorkbenchPillVariant.Neutral
            onPressed: () => panel.controller.stopActionNow()
        }
    }

    DovrelErrorText {
        id: errorLine

        // The room the line takes above the list; the list scrolls by as much, so its
        // rows stay where they are under the pointer when the line comes or goes.
        readonly property real extent: visible ? height : 0
        property real extentTaken: 0

        width: parent.width
        topPadding: 0
        bottomPadding: 10
        controller: panel.controller
        onExtentChanged: {
            column.contentY = Math.max(0, column.contentY + extent - extentTaken)
            extentTaken = extent
        }
    }

    DovrelScrollColumn {
        id: column
        anchors.top: errorLine.visible ? errorLine.bottom : parent.top
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 10

        Repeater {
            model: [
                { category: 0, heading: "移动", icon: 0xE21E },
                { category: 1, heading: "姿态", icon: 0xE21E },
                { category: 2, heading: "表演", icon: 0xE343 },
                { category: 3, heading: "格斗", icon: 0xE2B4 },
            ]
            delegate: Column {
                id: section
                required property var modelData
                width: column.width
                spacing: 8
                WorkbenchSectionHeader {
                    width: parent.width
                    title: section.modelData.heading
                }
                WorkbenchGroupedList {
                    objectName: "dovrel-action-group-" + section.modelData.category
                    width: parent.width
                    Repeater {
                        model: panel.controller !== null ? panel.controller.actionsIn(section.modelData.category) : []
                        delegate: WorkbenchListRow {
                            id: actionRow
                            required property var modelData
                            objectName: "dovrel-action-" + modelData.name
                            width: parent ? parent.width : 0
                            icon: section.modelData.icon
                            title: modelData.label
                            onTap: () => panel.controller.runActionNamed(actionRow.modelData.name)
                            trailing: Component {
                                WorkbenchHoverable {
                                    id: play
                                    objectName: "dovrel-action-play-" + actionRow.modelData.name
                                    width: 32
                                    height: 32
                                    pressedScale: 0.98
                                    onTap: () => panel.controller.runActionNamed(actionRow.modelData.name)
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 16
                                        color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g,
                                                       OrvexTheme.palette.accent.b, play.hovered ? 0.22 : 0.12)
                                    }
                                    Text {
                                        anchors.centerIn: parent
                                        text: OrvexIcons.glyph(0xE13C)
                                        font.family: OrvexIcons.family
                                        font.pixelSize: 15
                                        color: OrvexTheme.palette.accent
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

    }
}
