import QtQuick
import OrvexDeck

// The config section with no step open: the progress card and the six task cards,
// in one column below 700 of width and two columns from there.
LeRobotWorkbenchPage {
    id: dashboard

    property var overview: ({})
    property string guidanceNotice
    property var onPrimaryAction: null
    property var onTask: null

    readonly property var _cards: overview.cards || []

    objectName: "lerobot-configuration-dashboard"
    title: "配置"

    Column {
        width: Math.min(930, parent.width)
        spacing: 14

        LeRobotStatusBlock {
            objectName: "lerobot-profile-rebuild-notice"
            visible: dashboard.guidanceNotice.length > 0
            width: parent.width
            glyph: 0xE226
            tone: "success"
            title: "流程配置已恢复"
            text: dashboard.guidanceNotice
        }
        LeRobotConfigurationProgressCard {
            width: parent.width
            fraction: dashboard.overview.fraction || 0
            completedCount: dashboard.overview.completedCount || 0
            allDone: dashboard.overview.allDone === true
            nextTitle: dashboard.overview.nextTitle || ""
            onAction: dashboard.onPrimaryAction
        }
        Grid {
            id: grid
            objectName: "lerobot-configuration-grid"
            width: parent.width
            columns: width < 700 ? 1 : 2
            rowSpacing: 14
            columnSpacing: 14
            Repeater {
                model: dashboard._cards
                LeRobotConfigTaskCard {
                    required property var modelData
                    required property int index
                    width: grid.columns === 1 ? grid.width : (grid.width - 14) / 2
                    card: modelData
                    onOpen: dashboard.onTask ? () => dashboard.onTask(index) : null
                }
            }
        }
    }
}
