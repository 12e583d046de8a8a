import QtQuick
import OrvexDeck

// The device workspace's controls section: the arm's controls when an arm controller is
// given (whatever else is), else the humanoid's, else the line that the product has none.
// The controllers belong to the workspace; this view only shows and drives them.
Item {
    id: panel

    property bool isIOS: false
    property BrevianController brevianController: null
    property DovrelController dovrelController: null

    objectName: "mobile-controls-panel"

    Loader {
        anchors.fill: parent
        sourceComponent: panel.brevianController ? armControls
                       : panel.dovrelController ? humanoidControls : unavailable
    }
    Component {
        id: armControls
        MobileBrevianControls { isIOS: panel.isIOS; controller: panel.brevianController }
    }
    Component {
        id: humanoidControls
        MobileDovrelControls { isIOS: panel.isIOS; controller: panel.dovrelController }
    }
    Component {
        id: unavailable
        MobileProductUnavailable { isIOS: panel.isIOS }
    }
}
