import QtQuick
import OrvexDeck

// The controls section of a product without phone controls: one centred line.
Item {
    id: unavailable

    property bool isIOS: false

    Text {
        objectName: "mobile-controls-unavailable"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "当前产品的手机控制页面尚未开放。"
        font.pixelSize: 14
        color: unavailable.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    }
}
