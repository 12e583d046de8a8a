import QtQuick
import OrvexDeck

// A 42-high option row: a 14-point label and a switch. A tap anywhere on the row
// toggles it; the row reports its on/off state to accessibility.
OrvexTapTarget {
    id: row

    property bool isIOS: false
    property string label
    property bool checked: false
    property var onToggle: null

    implicitHeight: 42
    pressedScale: 1
    semanticLabel: label
    onTap: typeof onToggle === "function" ? () => row.onToggle(!row.checked) : null
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    Item {
        width: row.width
        height: row.height

        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            font.pixelSize: 14
            color: row.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
        MobileSwitch {
            objectName: row.objectName.length > 0 ? row.objectName + "-switch" : ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            isIOS: row.isIOS
            checked: row.checked
            onToggle: row.onToggle
            activeFocusOnTab: false
        }
    }
}
