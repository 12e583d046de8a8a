import QtQuick
import OrvexDeck

// The phone and tablet layout's root over the application's root state: one of three
// phases cross-faded by name (the start-up spinner while the stored login is restored,
// the sign-in screen while there is no session and the user has not gone offline, else
// the home), in the look of the target platform. It keeps no state of its own. The
// phases sit at the bottom of the phone's one root navigator, on which the Android look
// pushes its pages; leaving the home takes them away with it.
Item {
    id: app

    // The root state: bootstrapping, showLogin, isIOS and the account callbacks.
    property QtObject appState: null
    readonly property bool isIOS: appState !== null && appState.isIOS
    readonly property string phase: appState === null || appState.bootstrapping ? "bootstrap"
                                  : appState.showLogin ? "auth" : "home"

    objectName: "orvex-mobile-app"

    Rectangle {
        anchors.fill: parent
        color: app.isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.pageBackground
        Behavior on color { ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(200) } }
    }

    Component {
        id: bootstrapPhase
        MobileBootstrapScreen {
            isIOS: app.isIOS
        }
    }
    Component {
        id: authPhase
        MobileAuthScreen {
            appState: app.appState
            isIOS: app.isIOS
        }
    }
    Component {
        id: homePhase
        MobileHomeScreen {
            id: home
            appState: app.appState
            isIOS: app.isIOS
            accountAction: pageIsIOS => app.showAccount(home, pageIsIOS)
        }
    }

    // Every tab's account button: the account page over the root's session. The page
    // reports the user it fetched or renamed (the root keeps it, so the next opening
    // starts from it), a changed password, and leaving (sign-out, or back to sign-in
    // offline).
    Component {
        id: accountPage
        MobileAccountScreen {}
    }
    MobileMaterialPageRoute { id: materialRoute }
    function showAccount(home, pageIsIOS) {
        const state = app.appState
        return home.pushSectionPage(accountPage, {
            isIOS: pageIsIOS,
            appState: state,
            token: state.token,
            user: state.user,
            onSignOut: () => state.signedIn ? state.signOut() : state.backToLogin(),
            onUserUpdated: user => state.updateAccountUser(user),
            updateRememberedPassword: password => state.updateRememberedPassword(password)
        }, home, materialRoute)
    }

    onPhaseChanged: if (phase !== "home") navigator.popToFirst()

    MobileNavigator {
        id: navigator
        objectName: "mobile-root-navigator"
        anchors.fill: parent
        isIOS: app.isIOS
        initialItem: phases
    }
    OrvexFadePageSwitcher {
        id: phases
        objectName: "mobile-phase-switcher"
        pageKey: app.phase
        page: app.phase === "bootstrap" ? bootstrapPhase : app.phase === "auth" ? authPhase : homePhase
        duration: 250
        maintainState: false
    }
}
