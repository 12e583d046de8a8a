import QtQuick
import OrvexDeck

// The conversation's to-do list: "已完成 2/5" folded, every item with its status open.
Rectangle {
    id: strip

    required property AgentPanelController controller
    property bool expanded: false

    objectName: "agent-todo-strip"
    implicitHeight: headerRow.height + (expanded ? body.height : 0)
    radius: 8
    color: OrvexTheme.colors.backgroundRaised
    border.width: 1
    border.color: OrvexTheme.palette.border
    clip: true

    OrvexTapTarget {
        id: headerRow
        objectName: "agent-todo-toggle"
        width: strip.width
        height: 38
        semanticLabel: strip.expanded ? "收起任务清单" : "展开任务清单"
        onTap: () => strip.expanded = !strip.expanded
        Text {
            id: listGlyph
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 17
            text: OrvexIcons.glyph(0xE1D0)
            color: OrvexTheme.palette.accent
        }
        Row {
            anchors.left: listGlyph.right
            anchors.leftMargin: 8
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                objectName: "agent-todo-title"
                text: strip.expanded ? "任务清单" : strip.controller.todoSummary
                elide: Text.ElideRight
                font: OrvexTextStyles.style(12.5, Font.DemiBold).font
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                visible: strip.expanded
                anchors.baseline: parent.children[0].baseline
                text: strip.controller.todoSummary
                font: OrvexTextStyles.style(11.5, Font.Normal).font
                color: OrvexTheme.palette.textTertiary
            }
        }
        Text {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 17
            text: OrvexIcons.glyph(strip.expanded ? 0xE06D : 0xE070)
            color: OrvexTheme.palette.textTertiary
        }
    }

    Flickable {
        id: body
        y: headerRow.height
        width: strip.width
        height: Math.min(220, rows.implicitHeight)
        contentHeight: rows.implicitHeight
        interactive: rows.implicitHeight > 220
        clip: true
        visible: strip.expanded
        Column {
            id: rows
            width: body.width
            Repeater {
                model: strip.controller.todos
                delegate: Item {
                    id: todoRow
                    required property var modelData
                    required property int index
                    readonly property color tone: modelData.status === 2 ? OrvexTheme.palette.success
                        : modelData.status === 1 ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
                    objectName: "agent-todo-row-" + index
                    width: rows.width
                    height: Math.max(30, content.implicitHeight + 12)
                    Accessible.name: modelData.content + "，" + modelData.statusWord
                    Rectangle {
                        visible: todoRow.index > 0
                        width: parent.width
                        height: 1
                        color: Qt.rgba(OrvexTheme.palette.border.r, OrvexTheme.palette.border.g, OrvexTheme.palette.border.b, 0.65)
                    }
                    Text {
                        id: statusGlyph
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: OrvexIcons.family
                        font.pixelSize: 15
                        text: OrvexIcons.glyph(todoRow.modelData.status === 2 ? 0xE226
                                               : todoRow.modelData.status === 1 ? 0xE345 : 0xE076)
                        color: todoRow.tone
                    }
                    Text {
                        id: content
                        anchors.left: statusGlyph.right
                        anchors.leftMargin: 8
                        anchors.right: word.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: todoRow.modelData.content
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        lineHeight: 1.35
                        color: todoRow.modelData.status === 2 ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textPrimary
                    }
                    Text {
                        id: word
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: todoRow.modelData.statusWord
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: todoRow.tone
                    }
                }
            }
        }
    }
}
