import QtQuick
import OrvexDeck

// The Android look's chooser on the phone modal sheet: the title, then one row per
// choice; the current one (when there is one) selected with a check mark. A tap closes
// the sheet with the row's index.
Column {
    id: sheet

    property string title
    property var labels: []
    property int current: -1

    objectName: "mobile-agent-choice-sheet"
    spacing: 4

    Text {
        x: 24
        width: parent.width - 48
        bottomPadding: 8
        text: sheet.title
        font.pixelSize: 16
        font.weight: Font.Medium
        color: MobileTheme.material.scheme.onSurface
    }
    Repeater {
        model: sheet.labels
        delegate: OrvexTapTarget {
            id: row
            required property string modelData
            required property int index
            objectName: "mobile-agent-choice-" + index
            width: sheet.width
            implicitHeight: 52
            semanticLabel: modelData
            selected: index === sheet.current
            borderRadius: 0
            pressedScale: 1
            pointerExitCancelsPress: true
            onTap: () => OrvexModalRoute.close(row.index)
            Rectangle {
                anchors.fill: parent
                color: row.selected ? Qt.alpha(MobileTheme.material.scheme.primary, 0.12)
                     : row.pressed ? Qt.alpha(MobileTheme.material.scheme.onSurface, 0.08) : "transparent"
            }
            Text {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 72
                text: row.modelData
                font.pixelSize: 16
                elide: Text.ElideRight
                color: row.selected ? MobileTheme.material.scheme.primary : MobileTheme.material.scheme.onSurface
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                visible: row.selected
                font.family: OrvexIcons.family
                font.pixelSize: 20
                text: OrvexIcons.glyph(0xE06C) // check
                color: MobileTheme.material.scheme.primary
            }
        }
    }
}
