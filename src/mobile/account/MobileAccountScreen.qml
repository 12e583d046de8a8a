import QtQuick
import QtQuick.Dialogs
import OrvexDeck

// The phone's account page, pushed by the home's account button. Signed in it shows the
// avatar, name, e-mail and sign-up date, and changes the picture and the name, copies the
// e-mail, changes the password by an e-mailed code and signs out; offline it says so and
// leads back to sign-in. Its state and requests are the account window's controller under
// the phone's rules; the page adds the offline face, the avatar fetch at opening and the
// two looks' rename dialogs. Results that arrive after the page closed change nothing.
MobileAdaptivePage {
    id: screen

    // The application's session: the account client the requests go through.
    property AccountSession appState: null
    property string token
    // The user the home knows (appUserVariant's map), empty when none.
    property var user: ({})
    property var onSignOut: null
    // Called with the service's user record (a map) after a fetch or a rename.
    property var onUserUpdated: null
    property var updateRememberedPassword: null
    // Lets the user choose a picture: called with a function that takes the chosen
    // file's address, or nothing when the choice was cancelled. By default the system's
    // file chooser.
    property var pickAvatar: null

    readonly property alias account: controller
    readonly property bool signedIn: token.trim().length > 0
    readonly property string name: controller.userKnown ? controller.shownName : "离线模式"
    readonly property string email: controller.userKnown ? controller.shownEmail : "当前未登录"

    objectName: "mobile-account-screen"
    title: "账号"
    showBack: true
    largeTitle: false

    AccountWindowController {
        id: controller
        phoneRules: true
        appState: screen.appState
        token: screen.token
        givenUser: screen.user || ({})
        onUserReplaced: user => {
            if (typeof screen.onUserUpdated === "function")
                screen.onUserUpdated(user)
        }
    }

    // Whether the page is still shown, for answers that arrive after it may have gone.
    property var _life: ({ shown: true })
    Component.onDestruction: _life.shown = false

    Component.onCompleted: {
        if (screen.signedIn) {
            controller.loadUser()
            controller.loadAvatar()
        }
    }

    function changeAvatar() {
        if (!screen.signedIn || controller.avatarUploading)
            return
        const life = screen._life
        const chosen = file => {
            if (file && life.shown)
                controller.changeAvatarFromFile(file)
        }
        if (typeof screen.pickAvatar === "function")
            screen.pickAvatar(chosen)
        else {
            picker.chosen = chosen
            picker.open()
        }
    }

    function editUsername() {
        if (!screen.signedIn)
            return
        const life = screen._life
        if (screen.isIOS) {
            MobileDialogs.showTextPrompt(screen, "修改用户名", "用户名", "保存", { initialText: screen.name })
                .whenFinished(text => {
                    const name = typeof text === "string" ? text.trim() : ""
                    if (name.length > 0 && life.shown)
                        controller.saveUsername(name)
                })
            return
        }
        const route = OrvexModalHost.showOrvexDialog(usernameDialog, {
            properties: { initialName: screen.name, account: controller },
            barrierColor: Qt.rgba(0, 0, 0, 0.32),
            owner: screen
        })
        route.whenFinished(name => {
            if (route.ownerAlive && life.shown && typeof name === "string")
                controller.saveUsername(name)
        })
    }

    function copyEmail() {
        if (!screen.signedIn || screen.email.trim().length === 0)
            return
        controller.copyEmail()
    }

    function changePassword() {
        if (!screen.signedIn || screen.email.trim().length === 0)
            return
        const navigator = MobileNavigation.nearest(screen)
        if (!navigator)
            return
        const keep = screen.updateRememberedPassword
        const life = screen._life
        navigator.pushPage(passwordPage, { isIOS: screen.isIOS, appState: screen.appState, email: screen.email },
                           screen.isIOS ? iosRoute : materialRoute)
            .then(password => {
                if (typeof password !== "string" || !life.shown)
                    return
                if (typeof keep === "function")
                    keep(password)
                OrvexToasts.show("密码已修改", OrvexToastTone.Success)
            })
    }

    // Closes the page first, then signs out (or goes back to sign-in offline).
    function leaveAccount() {
        const leave = screen.onSignOut
        const navigator = MobileNavigation.nearest(screen)
        if (navigator)
            navigator.popPage()
        if (typeof leave === "function")
            leave()
    }

    FileDialog {
        id: picker
        objectName: "mobile-account-avatar-picker"
        property var chosen: null
        title: "更换头像"
        currentFolder: OrvexFileDialogs.startFolder
        nameFilters: ["图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"]
        onAccepted: if (typeof chosen === "function") chosen(selectedFile)
        onRejected: if (typeof chosen === "function") chosen(null)
    }

    Component { id: usernameDialog; MobileUsernameDialog {} }
    Component { id: passwordPage; MobilePasswordResetScreen {} }
    MobileIosPageRoute { id: iosRoute }
    MobileMaterialPageRoute { id: materialRoute }

    Flickable {
        id: scroller
        objectName: "mobile-account-content"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        Column {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 20

            MobileAccountHeader {
                width: parent.width
                isIOS: screen.isIOS
                name: screen.name
                email: screen.email
                avatar: controller.avatar
                signedIn: screen.signedIn
                uploading: controller.avatarUploading
                onChangeAvatar: () => screen.changeAvatar()
            }

            MobileAccountSection {
                objectName: "mobile-account-info"
                width: parent.width
                visible: screen.signedIn
                isIOS: screen.isIOS
                title: "账号信息"
                MobileAccountRow {
                    objectName: "mobile-account-username"
                    width: parent.width
                    isIOS: screen.isIOS
                    icon: 0xE19F // user
                    label: "用户名"
                    value: screen.name
                    onPressed: () => screen.editUsername()
                }
                MobileAccountRow {
                    objectName: "mobile-account-email"
                    width: parent.width
                    isIOS: screen.isIOS
                    icon: 0xE10F // mail
                    label: "邮箱"
                    value: screen.email
                    trailingIcon: 0xE09E // copy
                    onPressed: () => screen.copyEmail()
                }
                MobileAccountRow {
                    objectName: "mobile-account-password"
                    width: parent.width
                    isIOS: screen.isIOS
                    icon: 0xE10B // lock
                    label: "密码"
                    value: "修改密码"
                    onPressed: () => screen.changePassword()
                }
            }

            MobileAccountSection {
                objectName: "mobile-account-about"
                width: parent.width
                isIOS: screen.isIOS
                title: "关于"
                MobileAccountRow {
                    width: parent.width
                    isIOS: screen.isIOS
                    icon: 0xE0F9 // info
                    label: "OrvexDeck"
                    value: "Kelvador 机器人控制台"
                }
                MobileAccountRow {
                    objectName: "mobile-account-created"
                    width: parent.width
                    visible: controller.userKnown
                    isIOS: screen.isIOS
                    icon: 0xE063 // calendar
                    label: "注册时间"
                    value: controller.createdDate
                }
            }

            MobileAccountLeaveButton {
                width: parent.width
                isIOS: screen.isIOS
                label: screen.signedIn ? "退出登录" : "返回登录"
                onPressed: () => screen.leaveAccount()
            }
        }
    }
}
