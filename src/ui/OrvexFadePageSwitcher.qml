import QtQuick
import OrvexDeck

// Shows the page for the current key; a new key replaces the page.
Item {
    id: switcher
    property var pageKey
    property Component page
    property int duration: 250
    property bool maintainState: true
    property string stackKey: ""

    Loader {
        anchors.fill: parent
        sourceComponent: switcher.page
    }
}
