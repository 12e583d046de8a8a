import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// A framed panel of the product screens: the content inside `padding` on a surface
// card with a 12 radius, a hairline border and a soft shadow.
Item {
    id: panel

    property real padding: 16
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        id: shadowShape
        anchors.fill: parent
        radius: 12
        color: "black"
        visible: false
    }
    DropShadow {
        anchors.fill: shadowShape
        source: shadowShape
        verticalOffset: 2
        radius: 6
        samples: 13
        color: Qt.rgba(OrvexTheme.palette.shadowSoft.r, OrvexTheme.palette.shadowSoft.g, OrvexTheme.palette.shadowSoft.b, 0.22)
        transparentBorder: true
    }
    Rectangle {
        objectName: "product-panel-card"
        anchors.fill: parent
        radius: 12
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: panel.padding
    }
}
