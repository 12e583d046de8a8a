import QtQuick
import OrvexDeck

// Keeps a status line's height on cards that have no status to show.
Item {
    objectName: "device-card-status-placeholder"
    implicitWidth: 1
    implicitHeight: statusLine.implicitHeight
    Accessible.ignored: true

    DeviceOnlineStatus {
        id: statusLine
        visible: false
    }
}
