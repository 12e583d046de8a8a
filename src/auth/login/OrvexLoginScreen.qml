import QtQuick
import OrvexDeck

// The sign-in screen: the drag strip across the top, on wide windows (940 and more) the
// showcase panel in the left half, and the form (at most 400 wide, scrolling when the
// window is low) centred in the rest. The form cross-fades between its three modes.
Rectangle {
    id: screen

    required property AccountSession appState
    readonly property alias login: controller
    readonly property bool wide: width >= 940

    objectName: "login-screen"
    color: OrvexTheme.colors.windowBackground

    OrvexLoginController {
        id: controller
        appState: screen.appState
    }

    Loader {
        active: screen.wide
        x: 24
        y: 72
        width: screen.width / 2 - 48
        height: screen.height - 96
        sourceComponent: LoginShowcasePanel {}
    }

    Flickable {
        id: scroller
        objectName: "login-glass-panel"
        x: screen.wide ? screen.width / 2 : 0
        width: screen.wide ? screen.width / 2 : screen.width
        height: screen.height
        contentWidth: width
        contentHeight: Math.max(height, formColumn.height + 144)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: formColumn
            width: Math.min(400, scroller.width - 48)
            height: fade.height
            x: (scroller.width - width) / 2
            y: Math.max(72, (scroller.height - height) / 2)

            OrvexFadePageSwitcher {
                id: fade
                objectName: "login-mode-fade"
                width: parent.width
                // Room for the tallest mode (login, with its social buttons).
                height: 600
                pageKey: controller.mode
                duration: 250
                page: Component {
                    LoginFormPage {
                        width: formColumn.width
                        login: controller
                        mode: controller.mode
                        onOffline: () => screen.appState.continueOffline()
                    }
                }
            }
        }
    }

    OrvexMacWindowDragArea {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 72
    }
}
