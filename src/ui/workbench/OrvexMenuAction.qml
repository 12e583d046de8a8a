import QtQml

// One entry of an OrvexAnchorMenu: an icon code point, a label, the function run when
// the entry is chosen (null: choosing only closes the menu) and a selected flag.
QtObject {
    property int icon: 0
    property string label
    property var action: null
    property bool selected: false
}
