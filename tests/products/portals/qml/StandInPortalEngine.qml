import QtQuick

// Stands in for the browser engine page: records loads and reloads, and lets the test
// report page events to the view as the engine would.
Rectangle {
    required property QtObject navigator
    required property Item host
    property string pageScript
    property color backgroundColor
    property var loads: []
    property int reloads: 0

    objectName: "stand-in-portal-page"
    anchors.fill: parent
    color: "#334455"

    function load(address) {
        loads = loads.concat([String(address)])
        host.pageStarted(String(address))
    }
    function reload() { reloads++ }
}
