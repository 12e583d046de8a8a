import QtQuick
import OrvexDeck

// A whole-number profile field: each edit that reads as a number of 0 or more goes to
// onNumberEdited; other text is kept as typed but not saved, until the profile's value
// comes back.
LeRobotProfileTextField {
    id: field

    property var number: 0
    property var onNumberEdited: null

    keyboardType: Qt.ImhDigitsOnly
    value: String(number)
    onValueEdited: text => {
        const trimmed = text.trim()
        if (!/^\d+$/.test(trimmed) || typeof field.onNumberEdited !== "function")
            return
        field.onNumberEdited(parseInt(trimmed, 10))
    }
}
