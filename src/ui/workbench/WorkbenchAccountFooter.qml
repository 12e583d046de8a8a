import QtQuick
import OrvexDeck

// The sidebar's account footer: the account chip (handed in as `chip`) while signed in;
// otherwise the account's two lines ("离线模式", "未登录") beside an empty avatar, which
// lead to the sign-in screen when `onSignIn` is given; then the theme-mode button.
Item {
    id: footer

    property string accountName
    property string accountDetail
    property var authApi: null
    property var authToken: null
    property var onSignOut: null
    // Signed out: the way to the sign-in screen, or null.
    property var onSignIn: null
    property Component chip: null

    readonly property bool showsChip: authApi !== null && authApi !== undefined
                                      && authToken !== null && authToken !== undefined
                                      && chip !== null
    readonly property bool signsIn: !showsChip && typeof onSignIn === "function"

    // The avatars are 38 high, the theme button 30.
    implicitHeight: showsChip || signsIn || accountDetail.length > 0 ? 38 : 30

    OrvexTapTarget {
        id: signedOut
        objectName: "workbench-account-sign-in"
        visible: !footer.showsChip
        anchors.left: parent.left
        anchors.right: themeButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: Math.max(avatar.visible ? avatar.height : 0, lines.implicitHeight)
        onTap: footer.signsIn ? footer.onSignIn : null
        semanticLabel: footer.signsIn ? "登录" : footer.accountName
        borderRadius: 8
        pressedScale: 0.98

        Rectangle {
            id: avatar
            objectName: "workbench-account-avatar"
            visible: footer.signsIn
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            radius: 19
            color: Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.16)
            border.width: 1
            border.color: OrvexTheme.palette.border
            opacity: signedOut.hovered ? 0.88 : 1
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(0xE19F) // user
                color: OrvexTheme.palette.accent
            }
        }

        Column {
            id: lines
            anchors.left: avatar.visible ? avatar.right : parent.left
            anchors.leftMargin: avatar.visible ? 10 : 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                id: nameText
                objectName: "workbench-account-name"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: footer.accountName
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                objectName: "workbench-account-detail"
                visible: text.length > 0
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: footer.accountDetail
                font: OrvexTextStyles.style(11.5, Font.Normal).font
                color: OrvexTheme.palette.textTertiary
            }
        }

        OrvexToolTip {
            shown: footer.signsIn && signedOut.hovered
            text: "登录"
        }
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
