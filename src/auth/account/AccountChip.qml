import QtQuick
import OrvexDeck

// The signed-in user in the workbench sidebar's account footer: the round avatar that
// unfolds the account menu, and the name. Only the avatar responds to the pointer.
Item {
    id: chip

    // The root state that owns the account client (handed in by the workbench shell
    // as its account client) and the session token.
    property var authApi: null
    property var authToken: null
    property string displayName
    property string email
    property color nameColor: OrvexTheme.colors.textPrimary
    property color avatarBackground: OrvexTheme.colors.fill
    property color avatarBorder: OrvexTheme.colors.border
    property color avatarForeground: OrvexTheme.colors.accent
    // Called when the user chooses "退出登录"; null: the entry only closes the menu.
    property var onSignOut: null

    readonly property alias controller: identity
    readonly property alias menu: avatarMenu

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    AccountChipController {
        id: identity
        appState: chip.authApi
        token: chip.authToken ? chip.authToken : ""
        email: chip.email
        displayName: chip.displayName
    }

    Component {
        id: accountWindow
        AccountWindow {}
    }

    // Opens the account window over the whole window, on its profile page.
    function openAccount() {
        return OrvexModalHost.showOrvexDialog(accountWindow, { properties: {
            appState: chip.authApi,
            token: chip.authToken ? chip.authToken : "",
            avatar: identity.avatar,
            email: chip.email,
            displayName: identity.shownName,
            avatarChangedAction: png => identity.avatarReplaced(png),
            usernameChangedAction: name => identity.usernameReplaced(name),
            signOutAction: chip.onSignOut
        } })
    }

    Row {
        id: row
        spacing: 10

        OrvexAnchorMenu {
            id: avatarMenu
            objectName: "account-chip-avatar"
            anchorSize: 38
            width: 38
            height: 38
            actions: [
                OrvexMenuAction {
                    icon: 0xE19F // user
                    label: "我的账号"
                    action: () => chip.openAccount()
                },
                OrvexMenuAction {
                    icon: 0xE10E // log-out
                    label: "退出登录"
                    action: () => { if (typeof chip.onSignOut === "function") chip.onSignOut() }
                }
            ]

            OrvexAvatar {
                size: 38
                image: identity.hasAvatar ? identity.avatar : null
                initial: identity.initial
                background: chip.avatarBackground
                foreground: chip.avatarForeground
                borderColor: chip.avatarBorder
                borderWidth: 1
            }
        }

        Text {
            objectName: "account-chip-name"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, chip.width - 48)
            text: identity.shownName
            color: chip.nameColor
            elide: Text.ElideRight
            maximumLineCount: 1
            font: OrvexTextStyles.style(14.5, Font.DemiBold).font
        }
    }
}
