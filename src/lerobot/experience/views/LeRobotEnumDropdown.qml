import QtQuick
import OrvexDeck

// A profile choice: its label over a 40-high select listing the options in their order,
// the current one marked. Choosing calls onChosen(value); a disabled field has no action.
Column {
    id: dropdown

    property string label
    property var value
    // [{ value, label }]
    property var options: []
    property var onChosen: null

    spacing: 6

    Text {
        text: dropdown.label
        font.pixelSize: 13
        color: OrvexTheme.palette.textSecondary
    }
    OrvexSelect {
        objectName: dropdown.objectName.length > 0 ? dropdown.objectName + "-select" : ""
        width: parent.width
        fieldHeight: 40
        value: dropdown.value
        entries: dropdown.options.map(option => ({ value: option.value, label: option.label,
                                                   selected: option.value === dropdown.value }))
        onChanged: dropdown.enabled && typeof dropdown.onChosen === "function" ? value => dropdown.onChosen(value) : null
    }
}
