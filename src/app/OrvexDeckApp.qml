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
    // The sign-in screen is built in the background (its types compiled off the UI
    // thread, its items incubated between frames), so the window's first frames are not
    // held up by it. Until it is ready the page is the screen's own background colour,
    // which is all the screen shows at first anyway: its blocks fade in after delays.
    // The build starts once the host has fully revealed the window: its form is made in
    // one step of about a tenth of a second (the first text of the run loads its fonts),
    // which would stall the reveal's fade-in.
    Component {
        id: loginScreen
        Rectangle {
            readonly property bool windowRevealed: Window.window !== null && Window.window.opacity >= 1
            color: login.status === Loader.Ready ? "transparent" : OrvexTheme.colors.windowBackground

            function loadWhenRevealed() {
                if (windowRevealed && login.status === Loader.Null)
                    login.setSource("qrc:/OrvexDeck/OrvexLoginScreen.qml", { appState: root.appState })
            }
            onWindowRevealedChanged: loadWhenRevealed()
            Component.onCompleted: loadWhenRevealed()

            Loader {
                id: login
                anchors.fill: parent
                asynchronous: true
            }
        }
    }
    // The hub is loaded by its address, so its types (the account chip, the account
    // window and what they use) are compiled when it is first shown rather than on the
    // way to the first frame, which only ever shows the loading view or the sign-in.
    Component {
        id: mainScreen
        Loader {
            Component.onCompleted: setSource("qrc:/OrvexDeck/OrvexDeckHub.qml", { appState: root.appState })
        }
    }

    Loader {
        id: phone
        objectName: "phone-layout"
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
    // the screens beneath it: the desktop's, or in the phone layout the phone's.
    Item {
        id: modalLayer
        objectName: "modal-layer"
        anchors.fill: parent
        Component.onCompleted: {
            OrvexModalHost.overlay = modalLayer
            OrvexModalHost.backdrop = root.appState.mobileLayout ? phone : desktop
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
