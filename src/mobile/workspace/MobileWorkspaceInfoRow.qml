import QtQuick
import OrvexDeck

// A label and its value on one line: the label in the secondary colour in a fixed column
// on the left, the value right-aligned, semi-bold, elided; a gap below unless last.
Item {
    id: row

    property bool isIOS: false
    property string label
    property string value
    property bool isLast: false

    width: parent ? parent.width : 0
    implicitHeight: 22 + (isLast ? 0 : 12)

    Text {
        id: labelText
        width: 96
        height: 22
        verticalAlignment: Text.AlignVCenter
        text: row.label
        font.pixelSize: 14
        color: row.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    }
    Text {
        anchors.left: labelText.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        height: 22
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        text: row.value
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: row.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    }
}
