import QtQuick
import OrvexDeck

// The device hub as the root shows it: the hub screen over the root's account, with the
// builders of the experiences and of the device workbench. Loaded by address, so none
// of these types is compiled on the way to the first frame.
JetsonExperienceScreen {
    id: hubScreen

    required property OrvexDeckAppState appState

    authApi: appState
    authToken: appState.signedIn ? appState.token : null
    accountUsername: appState.signedIn ? appState.username : null
    accountEmail: appState.signedIn ? appState.email : null
    onBackToLogin: () => appState.backToLogin()
    onSignOut: appState.signedIn ? () => appState.signOut() : null
    embeddedProductsLoader: appState.embeddedProductsLoader

    embeddedSelectionBuilder: Component {
        EmbeddedProductSelectionPanel {
            objectName: "embedded-product-selection"
            catalogSource: hubScreen.appState.embeddedCatalogSourceHandle
        }
    }
    embeddedWorkbenchBuilder: Component {
        EmbeddedExperienceScreen {
            objectName: "embedded-experience-screen"
            catalogSource: hubScreen.appState.embeddedCatalogSourceHandle
            authApi: hubScreen.authApi
            authToken: hubScreen.authToken
            accountUsername: hubScreen.accountUsername
            accountEmail: hubScreen.accountEmail
            onSignOut: hubScreen.onSignOut
            onSignIn: hubScreen.signedIn ? null : hubScreen.onBackToLogin
        }
    }
    leRobotSelectionBuilder: Component {
        LeRobotProductSelectionPanel {}
    }
    leRobotWorkbenchBuilder: Component {
        LeRobotExperienceScreen {
            authApi: hubScreen.authApi
            authToken: hubScreen.authToken
            accountUsername: hubScreen.accountUsername
            accountEmail: hubScreen.accountEmail
            onSignOut: hubScreen.onSignOut
            onSignIn: hubScreen.signedIn ? null : hubScreen.onBackToLogin
        }
    }
    deviceWorkbenchBuilder: Component {
        ProductWorkbench {
            objectName: "device-workbench-screen"
        }
    }
}
