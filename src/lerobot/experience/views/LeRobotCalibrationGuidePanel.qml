import QtQuick
import OrvexDeck

// How to move the arm while it calibrates: the arm it speaks of, the middle-pose
// pictures and three rows (done with a check mark, the current one numbered in the
// accent colour, later ones muted). `guide`: the calibration step's guide map.
Column {
    id: panel

    property var guide: ({})

    objectName: "lerobot-calibration-guide"
    spacing: 10

    Text {
        objectName: "lerobot-calibration-guide-heading"
        width: parent.width
        text: panel.guide.heading || ""
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }
    Text {
        width: parent.width
        text: panel.guide.text || ""
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
        wrapMode: Text.Wrap
    }
    ProductTutorialGallery {
        objectName: "lerobot-calibration-pose-reference"
        width: Math.min(620, parent.width)
        items: panel.guide.pictures || []
    }
    Repeater {
        model: panel.guide.rows || []
        delegate: Row {
            id: guideRow
            required property var modelData
            required property int index
            readonly property string rowState: modelData.state
            objectName: "lerobot-calibration-guide-row-" + index
            width: panel.width
            spacing: 10
            Rectangle {
                width: 24
                height: 24
                radius: 12
                color: OrvexTheme.palette.fill
                LeRobotGlyph {
                    anchors.centerIn: parent
                    visible: guideRow.rowState === "done"
                    glyph: 0xE06C
                    size: 14
                    color: OrvexTheme.palette.success
                }
                Text {
                    anchors.centerIn: parent
                    visible: guideRow.rowState !== "done"
                    text: guideRow.modelData.number
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: guideRow.rowState === "current" ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
                }
            }
            Column {
                width: guideRow.width - 34
                spacing: 2
                Text {
                    width: parent.width
                    text: guideRow.modelData.title
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: guideRow.rowState === "later" ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textPrimary
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: guideRow.modelData.detail
                    font.pixelSize: 12
                    color: OrvexTheme.palette.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
