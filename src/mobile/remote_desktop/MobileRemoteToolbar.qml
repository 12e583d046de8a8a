import QtQuick
import OrvexDeck

// The bar under the remote desktop: "右键" and "键盘" at the end, on the grouped
// background with a thin line on top.
Rectangle {
    id: toolbar

    property bool isIOS: false
    property bool keyboardVisible: false
    property var onRightClick: null
    property var onToggleKeyboard: null

    implicitHeight: 52
    color: toolbar.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.scheme.surfaceContainer

    Rectangle {
        width: parent.width
        height: 1
        color: toolbar.isIOS ? MobileTheme.ios.separator : MobileTheme.material.scheme.outlineVariant
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        MobileRemoteToolbarButton {
            objectName: "mobile-remote-right-click"
            isIOS: toolbar.isIOS
            icon: 0xE120 // mouse-pointer-click
            label: "右键"
            onPressed: toolbar.onRightClick
        }
        MobileRemoteToolbarButton {
            objectName: "mobile-remote-keyboard-toggle"
            isIOS: toolbar.isIOS
            icon: 0xE284 // keyboard
            label: "键盘"
            highlighted: toolbar.keyboardVisible
            onPressed: toolbar.onToggleKeyboard
        }
    }
}
