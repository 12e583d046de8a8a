import QtQuick
import QtQuick.Dialogs
import OrvexDeck

// The account window: a two-column card over the kit's scrim. The left column shows
// who is signed in and lists the pages; the right column shows the profile, the
// account information or the about page. Opened by AccountChip.openAccount().
Item {
    id: window

    property AccountSession appState: null
    property string token
    property var avatar: null
    property string email
    property string displayName
    // 0 profile, 1 account information, 2 about.
    property int section: 0
    property var avatarChangedAction: null
    property var usernameChangedAction: null
    property var signOutAction: null

    property int page: section
    readonly property alias account: controller
    // The route the window is shown in, taken once it is in its route's view (the
    // lookup does not notify).
    property OrvexModalRoute route: null
    Component.onCompleted: route = OrvexModalRoute.route

    objectName: "account-window"
    anchors.fill: parent

    AccountWindowController {
        id: controller
        appState: window.appState
        token: window.token
        givenEmail: window.email
        givenName: window.displayName
        Component.onCompleted: {
            if (window.avatar)
                avatar = window.avatar
            loadUser()
        }
        onAvatarReplaced: png => { if (typeof window.avatarChangedAction === "function") window.avatarChangedAction(png) }
        onUsernameReplaced: name => { if (typeof window.usernameChangedAction === "function") window.usernameChangedAction(name) }
    }

    function close() { OrvexModalRoute.close() }

    // "退出登录": the window starts closing first, then the sign-out runs.
    function signOut() {
        const action = window.signOutAction
        OrvexModalRoute.close()
        if (typeof action === "function")
            action()
    }

    function openDialog(component) {
        OrvexModalHost.showOrvexDialog(component, { properties: { account: controller } })
    }

    FileDialog {
        id: picker
        title: "更换头像"
        currentFolder: OrvexFileDialogs.startFolder
        nameFilters: ["图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"]
        onAccepted: controller.changeAvatarFromFile(selectedFile)
    }

    Component { id: bioDialog; AccountBioDialog {} }
    Component { id: usernameDialog; AccountUsernameDialog {} }
    Component { id: passwordDialog; AccountPasswordDialog {} }

    OrvexBoxShadow {
        x: card.x
        y: card.y + 8
        width: card.width
        height: card.height
        boxRadius: 16
        blurRadius: 24
        color: Qt.rgba(0, 0, 0, OrvexTheme.dark ? 0.24 : 0.12)
    }

    Rectangle {
        id: card
        objectName: "account-window-card"
        width: Math.min(780, Math.max(0, window.width - 32))
        height: Math.min(500, Math.max(0, window.height - 32))
        anchors.centerIn: parent
        radius: 16
        // The card has no fill of its own: the menu column is glass over what lies behind
        // the window, the page panel is opaque.
        color: "transparent"
        clip: true

        // Taps on the card never reach the scrim.
        MouseArea { anchors.fill: parent }

        // Each half is the card's rounded shape cut to its own side.
        Item {
            width: menuColumn.width
            height: parent.height
            clip: true
            OrvexBackdropBlur {
                objectName: "account-menu-blur"
                width: card.width
                height: card.height
                visible: !OrvexAccessibility.prefersOpaqueMaterials && OrvexAccessibility.glassBlurEnabled
                source: OrvexModalHost.backdrop
                sigma: 22
                cornerRadius: card.radius
                // The window scales in: place the blur again once it stands still.
                follows: window.route ? window.route.status : null
            }
            Rectangle {
                objectName: "account-menu-fill"
                width: card.width
                height: card.height
                radius: card.radius
                color: OrvexAccessibility.prefersOpaqueMaterials ? OrvexTheme.colors.sidebarBackground
                    : Qt.alpha(OrvexTheme.colors.sidebarBackground, OrvexTheme.dark ? 0.72 : 0.92)
            }
        }
        Item {
            x: menuColumn.width
            width: parent.width - menuColumn.width
            height: parent.height
            clip: true
            Rectangle {
                x: -parent.x
                width: card.width
                height: card.height
                radius: card.radius
                color: OrvexTheme.colors.contentBackground
            }
        }

        Item {
            id: menuColumn
            width: 340
            height: parent.height

            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 6

                Row {
                    spacing: 12
                    bottomPadding: 14
                    OrvexAvatar {
                        size: 42
                        image: controller.avatar.length > 0 ? controller.avatar : null
                        initial: controller.initial
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 240
                        Text {
                            width: parent.width
                            text: controller.shownName
                            color: OrvexTheme.colors.textPrimary
                            font: OrvexTextStyles.style(14.5, Font.DemiBold).font
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: controller.shownEmail
                            color: OrvexTheme.colors.textTertiary
                            font: OrvexTextStyles.style(11.5, Font.Normal).font
                            elide: Text.ElideRight
                        }
                    }
                }
                AccountMenuTile {
                    objectName: "account-tile-profile"
                    width: parent.width
                    icon: 0xE19F // user
                    label: "个人资料"
                    selected: window.page === 0
                    onTap: () => window.page = 0
                }
                AccountMenuTile {
                    objectName: "account-tile-info"
                    width: parent.width
                    icon: 0xE10B // lock
                    label: "账号信息"
                    selected: window.page === 1
                    onTap: () => window.page = 1
                }
                AccountMenuTile {
                    objectName: "account-tile-about"
                    width: parent.width
                    icon: 0xE0F9 // info
                    label: "关于"
                    selected: window.page === 2
                    onTap: () => window.page = 2
                }
            }
            AccountMenuTile {
                objectName: "account-tile-sign-out"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                icon: 0xE10E // log-out
                label: "退出登录"
                destructive: true
                onTap: () => window.signOut()
            }
        }

        OrvexFadePageSwitcher {
            id: pages
            x: menuColumn.width
            width: parent.width - menuColumn.width
            height: parent.height
            pageKey: window.page
            duration: 250
            page: window.page === 0 ? profilePage : window.page === 1 ? infoPage : aboutPage
        }

        OrvexIconButton {
            objectName: "account-window-close"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 18
            anchors.rightMargin: 14
            size: 26
            iconSize: 14
            icon: 0xE1B2 // x
            tooltip: "关闭"
            onPressed: () => window.close()
        }

        Rectangle {
            anchors.fill: parent
            radius: card.radius
            color: "transparent"
            border.width: 1
            border.color: OrvexTheme.colors.border
        }
    }

    Component {
        id: profilePage
        Item {
            Text {
                x: 28
                y: 24
                text: "个人资料"
                color: OrvexTheme.colors.textPrimary
                font.pixelSize: 19
                font.weight: Font.DemiBold
            }
            Column {
                anchors.centerIn: parent
                spacing: 10
                OrvexAvatar {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 104
                    image: controller.avatar.length > 0 ? controller.avatar : null
                    initial: controller.initial
                    loading: controller.avatarUploading
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: controller.shownName
                    color: OrvexTheme.colors.textPrimary
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: controller.shownEmail
                    color: OrvexTheme.colors.textSecondary
                    font: OrvexTextStyles.style(13.5, Font.Normal).font
                }
                Text {
                    objectName: "profile-bio"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: controller.userLoaded
                    width: Math.min(380, implicitWidth)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.5
                    text: controller.bio.length > 0 ? controller.bio : "写一句简介，工坊里的人就认识你了。"
                    color: controller.bio.length > 0 ? OrvexTheme.colors.textPrimary : OrvexTheme.colors.textTertiary
                    font: OrvexTextStyles.style(12.5, Font.Normal).font
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    topPadding: 6
                    AccountGlassButton {
                        objectName: "profile-change-avatar"
                        icon: 0xE0F6 // image
                        label: "更换头像"
                        onPressed: controller.avatarUploading ? null : () => picker.open()
                    }
                    AccountGlassButton {
                        objectName: "profile-edit-bio"
                        visible: controller.userLoaded
                        icon: 0xE1F9 // pencil
                        label: "编辑简介"
                        onPressed: () => window.openDialog(bioDialog)
                    }
                }
            }
        }
    }

    Component {
        id: infoPage
        Item {
            Column {
                anchors.fill: parent
                anchors.margins: 28
                spacing: 10
                Text {
                    text: "账号信息"
                    color: OrvexTheme.colors.textPrimary
                    font.pixelSize: 19
                    font.weight: Font.DemiBold
                    bottomPadding: 8
                }
                AccountInfoRow {
                    objectName: "account-info-username"
                    width: parent.width
                    label: "用户名"
                    value: controller.shownName
                    actionIcon: 0xE1F9 // pencil
                    actionTooltip: "编辑"
                    onAction: () => window.openDialog(usernameDialog)
                }
                AccountInfoRow {
                    objectName: "account-info-email"
                    width: parent.width
                    label: "邮箱"
                    value: controller.shownEmail
                    actionIcon: 0xE09E // copy
                    actionTooltip: "复制"
                    onAction: () => controller.copyEmail()
                }
                AccountInfoRow {
                    objectName: "account-info-password"
                    width: parent.width
                    label: "密码"
                    value: "••••••••"
                    actionIcon: 0xE1F9 // pencil
                    actionTooltip: "编辑"
                    onAction: () => window.openDialog(passwordDialog)
                }
                AccountInfoRow {
                    objectName: "account-info-created"
                    visible: controller.userLoaded
                    width: parent.width
                    label: "注册时间"
                    value: controller.createdDate
                }
                AccountInfoRow {
                    objectName: "account-info-id"
                    visible: controller.userLoaded
                    width: parent.width
                    label: "账号 ID"
                    value: controller.shortId
                }
            }
        }
    }

    Component {
        id: aboutPage
        Item {
            Text {
                x: 28
                y: 24
                text: "关于"
                color: OrvexTheme.colors.textPrimary
                font.pixelSize: 19
                font.weight: Font.DemiBold
            }
            Column {
                anchors.centerIn: parent
                spacing: 8
                OrvexLogoMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 64
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "OrvexDeck"
                    color: OrvexTheme.colors.textPrimary
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Kelvador 机器人控制台"
                    color: OrvexTheme.colors.textSecondary
                    font: OrvexTextStyles.style(13.5, Font.Normal).font
                }
                Text {
                    objectName: "about-app-version"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: controller.appVersion.length > 0
                    text: "版本 " + controller.appVersion
                    color: OrvexTheme.colors.textTertiary
                    font.pixelSize: 12
                }
                AccountGlassButton {
                    objectName: "about-update-button"
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: controller.hasFoundUpdate ? 0xE0B2 : 0xE145 // download / refresh-cw
                    label: controller.checkingUpdate ? "正在检查…" : controller.hasFoundUpdate ? "前往下载" : "检查更新"
                    onPressed: controller.checkingUpdate ? null
                        : controller.hasFoundUpdate ? () => controller.openFoundUpdate()
                        : () => controller.checkForUpdates()
                }
                Text {
                    objectName: "about-update-status"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: controller.updateStatus.length > 0
                    text: controller.updateStatus
                    color: OrvexTheme.colors.textTertiary
                    font.pixelSize: 12
                }
            }
        }
    }
}
