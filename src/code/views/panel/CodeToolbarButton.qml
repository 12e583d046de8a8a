import QtQuick
import OrvexDeck

// A 30 px icon button of the Code panel's toolbars; its label is its tooltip and a
// missing action disables it.
OrvexIconButton {
    property string label
    property var action: null

    size: 30
    iconSize: 17
    tooltip: label
    onPressed: typeof action === "function" ? action : null
}
