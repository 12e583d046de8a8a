import QtQuick
import OrvexDeck

// A servo's pulse as a number to type: digits only, centred. Enter passes the number,
// held to 0..1000, to `action`; an empty field passes nothing. A new `value` from outside
// replaces what the field shows.
OrvexTextField {
    id: field

    property int value: 0
    property var action: null

    controller: editing
    textAlign: Text.AlignHCenter
    maxLines: 1
    minHeight: 28
    borderRadius: 6
    keyboardType: Qt.ImhDigitsOnly
    inputFormatters: [text => text.replace(/[^0-9]/g, "")]
    style: OrvexTextStyles.style(12, Font.Normal)
    contentPadding: ({ left: 2, top: 6, right: 2, bottom: 6 })
    onSubmitted: text => {
        const number = parseInt(text, 10)
        if (isNaN(number) || typeof field.action !== "function")
            return
        field.action(Math.max(0, Math.min(1000, number)))
    }
    onValueChanged: if (editing.text !== String(value)) editing.text = String(value)

    OrvexPlainTextEditingController {
        id: editing
        Component.onCompleted: text = String(field.value)
    }
}
