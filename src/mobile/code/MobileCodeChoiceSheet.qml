import QtQuick
import OrvexDeck

// The Android look's choice sheet of the Code section: one row per choice with its icon,
// a destructive one in the error colour; a row closes the sheet with its value.
Column {
    id: sheet

    // {label, value, icon, destructive}
    property var rows: []

    objectName: "mobile-code-choice-sheet"
    bottomPadding: 8

    Repeater {
        model: sheet.rows
        delegate: OrvexTapTarget {
            id: row
            required property var modelData
            objectName: "mobile-code-sheet-" + modelData.value
            width: sheet.width
            height: 52
            borderRadius: 0
            semanticLabel: modelData.label
            onTap: () => OrvexModalRoute.close(modelData.value)
            readonly property color tint: modelData.destructive ? MobileTheme.material.scheme.error
                                                                : MobileTheme.material.scheme.onSurface
            Text {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 22
                text: modelData.icon > 0 ? OrvexIcons.glyph(modelData.icon) : ""
                color: modelData.destructive ? row.tint : MobileTheme.material.scheme.onSurfaceVariant
            }
            Text {
                x: 64
                width: parent.width - 88
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.label
                elide: Text.ElideRight
                font.pixelSize: 16
                color: row.tint
            }
        }
    }
}
