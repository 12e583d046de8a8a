import QtQuick
import OrvexDeck

// The status line: the panel's message, else the session's error, else its notice; red
// while the session has an error or the message is one; a cross where there is
// something to dismiss.
Item {
    id: status

    property bool isIOS: false
    property MobileCodePanelController controller: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: status.isIOS }

    objectName: "mobile-code-status"
    implicitHeight: Math.max(label.implicitHeight, 28) + 6

    Text {
        id: label
        objectName: "mobile-code-status-text"
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.right: close.visible ? close.left : parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: status.controller ? status.controller.statusText : ""
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.2).font
        color: status.controller && status.controller.statusIsError ? status.colors.red : status.colors.secondary
    }
    MobileCodeIconButton {
        id: close
        objectName: "mobile-code-status-close"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: status.controller ? status.controller.statusDismissible : false
        isIOS: status.isIOS
        glyph: 0xE1B2 // x
        glyphSize: 15
        tint: status.colors.secondary
        onPressed: () => status.controller.dismissStatus()
    }
}
