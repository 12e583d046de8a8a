import QtQuick
import OrvexDeck

// One slider row of the arm: the label and, right-aligned, the
// readout; under them a continuous 0-1000 slider at the pulse. Each change of the slider
// goes to `onMove` with the slider's value (the controls round it to a pulse). Every row
// but the last keeps 12 below it.
Column {
    id: row

    property bool isIOS: false
    property string key
    property string label
    property int pulse: 0
    property string readout
    property var onMove: null
    property bool lastRow: false

    objectName: "mobile-controls-row-" + key
    bottomPadding: lastRow ? 0 : 12

    Item {
        width: row.width
        height: Math.max(labelText.implicitHeight, readoutText.implicitHeight)
        Text {
            id: labelText
            text: row.label
            font.pixelSize: 15
            font.weight: Font.Medium
            color: row.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
        Text {
            id: readoutText
            objectName: "mobile-controls-readout-" + row.key
            anchors.right: parent.right
            text: row.readout
            font.pixelSize: 14
            color: row.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
        }
    }
    MobileSlider {
        objectName: "mobile-controls-slider-" + row.key
        width: row.width
        isIOS: row.isIOS
        min: 0
        max: 1000
        value: row.pulse
        semanticLabel: row.label
        onChanged: typeof row.onMove === "function" ? value => row.onMove(value) : null
    }
}
