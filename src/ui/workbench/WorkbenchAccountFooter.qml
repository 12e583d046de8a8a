import QtQuick
import OrvexDeck

// The sidebar's account footer: the account chip (handed in as `chip`) while signed in,
// else the account name as plain text; then the theme-mode button.
Item {
    id: footer

    property string accountName
    property string accountDetail
    property var authApi: null
    property var authToken: null
    property var onSignOut: null
    property Component chip: null

    readonly property bool showsChip: authApi !== null && authApi !== undefined
                                      && authToken !== null && authToken !== undefined
                                      && chip !== null

    // The chip's avatar is 38 high, the theme button 30.
    implicitHeight: showsChip ? 38 : 30

    Text {
        id: nameText
        objectName: "workbench-account-name"
        visible: !footer.showsChip
        anchors.left: parent.left
        anchors.right: themeButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: footer.accountName
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: OrvexTheme.palette.textPrimary
    }

    OrvexHandedInView {
        id: chipView
        objectName: "workbench-account-chip"
        active: footer.showsChip
        anchors.left: parent.left
        anchors.right: themeButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: footer.chip
        properties: {
            const accent = OrvexTheme.palette.accent
            return {
                authApi: footer.authApi,
                authToken: footer.authToken,
                displayName: footer.accountName,
                email: footer.accountDetail,
                nameColor: OrvexTheme.palette.textPrimary,
                avatarBackground: Qt.rgba(accent.r, accent.g, accent.b, 0.16),
                avatarBorder: OrvexTheme.palette.border,
                avatarForeground: accent,
                onSignOut: footer.onSignOut,
            }
        }
    }

    WorkbenchThemeModeButton {
        id: themeButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
    }
}
