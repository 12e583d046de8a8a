import QtQuick

// The connected mark of a device picture: a small green circle with a white ring.
Rectangle {
    objectName: "mobile-setup-online-dot"
    implicitWidth: 14
    implicitHeight: 14
    radius: 7
    color: "#30D158"
    border.width: 2
    border.color: "white"
}
