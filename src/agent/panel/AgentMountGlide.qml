import QtQuick
import OrvexDeck

// A new block grows into place from its top over 220 ms, once, when it is mounted.
Item {
    id: glide

    default property alias content: holder.data
    property real factor: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height * factor
    clip: factor < 1

    NumberAnimation on factor { from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic; running: true }

    Item {
        id: holder
        width: glide.width
        height: childrenRect.height
    }
}
