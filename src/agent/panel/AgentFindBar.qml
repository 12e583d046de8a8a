import QtQuick
import OrvexDeck

// Find in the conversation: the query, "current/total", the step buttons and close.
Rectangle {
    id: bar

    required property AgentPanelController controller

    objectName: "agent-find-bar"
    implicitHeight: 42
    radius: 8
    color: OrvexTheme.colors.backgroundRaised
    border.width: 1
    border.color: OrvexTheme.palette.border

    function focusQuery() {
        field.forceInputFocus()
        bar.controller.searchQuery.selectAll()
    }

    readonly property bool hasMatches: controller.matchCount > 0

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: 4

        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 17
            text: OrvexIcons.glyph(0xE151) // search
            color: OrvexTheme.palette.textTertiary
        }
        OrvexTextField {
            id: field
            objectName: "agent-find-field"
            inputKey: "agent-find-field-input"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 17 - 42 - 3 * 30 - 6 * 4
            minHeight: 32
            controller: bar.controller.searchQuery
            hintText: "在当前对话中查找"
            style: OrvexTextStyles.style(13, Font.Normal)
            fillColor: "transparent"
            borderColor: "transparent"
            focusedBorderColor: "transparent"
            onSubmitted: () => bar.controller.submitSearch()
        }
        Text {
            objectName: "agent-find-count"
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            horizontalAlignment: Text.AlignHCenter
            text: bar.controller.searchCounter
            font: OrvexTextStyles.style(11.5, Font.Normal).font
            color: OrvexTheme.palette.textTertiary
        }
        OrvexIconButton {
            objectName: "agent-find-previous"
            anchors.verticalCenter: parent.verticalCenter
            size: 30
            icon: 0xE070 // chevron-up
            iconSize: 18
            tooltip: "上一个结果"
            color: bar.hasMatches ? OrvexTheme.palette.textSecondary
                                  : Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                                            OrvexTheme.palette.textTertiary.b, 0.45)
            onPressed: bar.hasMatches ? () => bar.controller.moveSearchMatch(-1) : null
        }
        OrvexIconButton {
            objectName: "agent-find-next"
            anchors.verticalCenter: parent.verticalCenter
            size: 30
            icon: 0xE06D // chevron-down
            iconSize: 18
            tooltip: "下一个结果"
            color: bar.hasMatches ? OrvexTheme.palette.textSecondary
                                  : Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                                            OrvexTheme.palette.textTertiary.b, 0.45)
            onPressed: bar.hasMatches ? () => bar.controller.moveSearchMatch(1) : null
        }
        OrvexIconButton {
            objectName: "agent-find-close"
            anchors.verticalCenter: parent.verticalCenter
            size: 30
            icon: 0xE084 // x
            iconSize: 16
            tooltip: "关闭查找"
            color: OrvexTheme.palette.textSecondary
            onPressed: () => bar.controller.closeSearch(true)
        }
    }
}
