import QtQuick
import OrvexDeck

// An empty list's panel: an icon, the message, an action and maybe a second one.
Column {
    id: panel

    property bool isIOS: false
    property int icon: 0xE1AE
    property string message
    property string actionLabel
    property var onAction: null
    property string secondaryLabel: ""
    property var onSecondary: null

    spacing: 12

    MobileSetupColors { id: colors; isIOS: panel.isIOS }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 36
        text: OrvexIcons.glyph(panel.icon)
        color: colors.secondaryText
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: panel.message
        font.pixelSize: 15
        color: colors.secondaryText
    }
    MobileSetupInlineButton {
        objectName: "mobile-setup-empty-action"
        anchors.horizontalCenter: parent.horizontalCenter
        isIOS: panel.isIOS
        label: panel.actionLabel
        onPressed: panel.onAction
    }
    MobileSetupInlineButton {
        objectName: "mobile-setup-empty-secondary"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: panel.secondaryLabel.length > 0 && typeof panel.onSecondary === "function"
        isIOS: panel.isIOS
        secondary: true
        label: panel.secondaryLabel
        onPressed: panel.onSecondary
    }
}
