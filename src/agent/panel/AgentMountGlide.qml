import QtQuick
import OrvexDeck

// A new block grows into place from its top over 220 ms, once, when it is mounted
// (with `glide` set then; otherwise it is simply there).
Item {
    id: glide

    default property alias content: holder.data
    property bool glide: true
    property real factor: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height * factor
    clip: factor < 1

    Component.onCompleted: {
        if (glide)
            unfold.start()
        else
            factor = 1
    }

    NumberAnimation {
        id: unfold
        target: glide
        property: "factor"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }

    Item {
        id: holder
        width: glide.width
        height: childrenRect.height
    }
}
