import QtQuick
import OrvexDeck

// The root view: the loading view, the sign-in screen or the device hub, cross-faded
// by page key, under the start-up warm-up and beneath the window buttons and the
// update banner. On phones and tablets the mobile layout fills the window instead.
Item {
    id: root

    required property OrvexDeckAppState appState

    width: parent ? parent.width : 1440
    height: parent ? parent.height : 900

    Component {
        id: bootstrapLoading
        BootstrapLoading {}
    }
    Component {
        id: loginScreen
        OrvexLoginScreen {
            appState: root.appState
        }
    }
    Component {
        id: mainScreen
        JetsonExperienceScreen {
            appState: root.appState
            signedIn: root.appState.signedIn
            username: root.appState.username
            email: root.appState.email
            onBackToLoginRequested: root.appState.backToLogin()
            onSignOutRequested: root.appState.signOut()
        }
    }

    Loader {
        anchors.fill: parent
        active: root.appState.mobileLayout
        sourceComponent: OrvexMobileApp {
            appState: root.appState
        }
    }

    Item {
        id: desktop
        anchors.fill: parent
        visible: !root.appState.mobileLayout

        OrvexStartupWarmUp {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
        }

        OrvexFadePageSwitcher {
            id: pages
            objectName: "rootPageSwitcher"
            anchors.fill: parent
            pageKey: root.appState.pageKey
            page: root.appState.bootstrapping ? bootstrapLoading
                  : root.appState.showLogin ? loginScreen : mainScreen
            duration: 250
            maintainState: true
        }

        OrvexMacWindowControls {
            x: 30
            y: 36
            visible: root.appState.showWindowControls
        }

        Loader {
            objectName: "app-update-banner"
            active: root.appState.updateAvailable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 18
            anchors.rightMargin: 18
            sourceComponent: OrvexUpdateBanner {
                version: root.appState.updateVersion
                notes: root.appState.updateNotes
                updater: root.appState.updater
                onDismiss: () => root.appState.dismissUpdate()
                onOpenDownload: () => root.appState.openUpdateDownload()
            }
        }
    }

    // Dialogs and menus: above the screens, below the toasts. The kit's scrim blurs
    // the desktop screens beneath it.
    Item {
        id: modalLayer
        objectName: "modal-layer"
        anchors.fill: parent
        Component.onCompleted: {
            OrvexModalHost.overlay = modalLayer
            OrvexModalHost.backdrop = desktop
        }
    }

    // Toasts appear above everything else.
    Item {
        id: toastLayer
        objectName: "toast-layer"
        anchors.fill: parent
        Component.onCompleted: OrvexToasts.overlay = toastLayer
    }
}
