import QtQuick
import OrvexDeck

// The frames of the arm's servo-controller canvas: a header of column titles over one row
// per frame (its 1-based number, its time and the six pulses). The selected row is filled;
// tapping a row passes its 0-based index to `selectAction`.
Rectangle {
    id: table

    property var frames: []
    property int selectedIndex: -1
    property var selectAction: null

    readonly property var columnWidths: [50, 70, 98, 98, 98, 98, 98, 101]
    readonly property var titles: ["序号", "时间", "ID1", "ID2", "ID3", "ID4", "ID5", "ID10"]

    objectName: "brevian-action-table"
    radius: 8
    clip: true
    color: "transparent"
    border.width: 1
    border.color: OrvexTheme.palette.border

    Row {
        id: header
        x: 1
        y: 1
        height: 30
        Repeater {
            model: table.titles
            delegate: Text {
                required property int index
                required property string modelData
                width: table.columnWidths[index]
                height: 30
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: modelData
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
        }
    }
    Rectangle {
        x: 1
        y: 31
        width: table.width - 2
        height: 1
        color: OrvexTheme.palette.separator
    }

    ListView {
        id: rows
        objectName: "brevian-action-rows"
        x: 1
        y: 32
        width: table.width - 2
        height: table.height - 33
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: table.frames
        currentIndex: table.selectedIndex
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            objectName: "brevian-action-row-" + index
            width: rows.width
            height: 28
            color: index === table.selectedIndex ? OrvexTheme.colors.selectedFill : "transparent"

            Row {
                Repeater {
                    model: [row.index + 1, row.modelData.time].concat(row.modelData.servos)
                    delegate: Text {
                        required property int index
                        required property var modelData
                        objectName: "brevian-action-row-" + row.index + "-cell-" + index
                        width: table.columnWidths[index]
                        height: 28
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: String(modelData)
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textPrimary
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (typeof table.selectAction === "function") table.selectAction(row.index)
            }
        }
    }

    Text {
        objectName: "brevian-action-table-empty"
        visible: table.frames.length === 0
        x: 1
        y: 32
        width: table.width - 2
        height: table.height - 33
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "暂无动作，点击“添加动作”记录当前姿态"
        font.pixelSize: 13
        color: OrvexTheme.palette.textTertiary
    }
}
