import QtQuick
import OrvexDeck

// The centred notice a panel shows while its session is not there.
Item {
    property alias text: label.text

    objectName: "product-panel-placeholder"
    anchors.fill: parent

    Text {
        id: label
        objectName: "product-panel-placeholder-text"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
        color: OrvexTheme.palette.textSecondary
    }
}
