import QtQuick
import OrvexDeck

// Servo values as the robot gave them, one 82 px cell each in list order, numbered from
// 1, wrapping in a rounded, bordered box.
Rectangle {
    id: grid

    property var values: []

    readonly property var _numberStyle: OrvexTextStyles.style(12, Font.Medium, 0)
    readonly property var _valueStyle: OrvexTextStyles.monospace(14)

    height: flow.implicitHeight + 24
    radius: 14
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border

    Flow {
        id: flow
        x: 12
        y: 12
        width: grid.width - 24
        spacing: 8

        Repeater {
            model: grid.values
            delegate: Row {
                id: cell
                required property int index
                required property var modelData
                objectName: "dovrel-servo-cell"
                width: 82
                height: 22
                spacing: 8
                Text {
                    objectName: "dovrel-servo-number"
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.index + 1
                    font: grid._numberStyle.font
                    color: OrvexTheme.palette.textTertiary
                }
                Text {
                    objectName: "dovrel-servo-value"
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.modelData
                    font: grid._valueStyle.font
                    color: OrvexTheme.palette.textPrimary
                }
            }
        }
    }
}
