import QtQuick
import QtQuick.Controls
import OrvexDeck

// The page of a connected device: the section selector and the chosen section under it,
// every tool on the device's one SSH connection (MobileDeviceWorkspace). "断开连接" and
// the header's back button close the device's session and leave; the system back
// (Android's back key) leaves with the device still connected, and opening it again
// from the home builds new tools on the same session.
//
// Each section's view comes from the section list (mobile_workspace_sections.cpp) and is
// created with `isIOS` and `workspace`; the tools outlive the views, so a section shows
// its previous state when it is chosen again.
MobileAdaptivePage {
    id: page

    property MobileDevicesController devices: null
    property string deviceKey
    // Room left under the sections for the iOS look's floating tab bar.
    property real bottomInset: 0
    readonly property alias workspace: workspaceState

    objectName: "mobile-device-workspace"
    title: workspaceState.title
    showBack: true
    largeTitle: false
    onBack: () => workspaceState.disconnectDevice()
    trailing: Component {
        MobileHeaderAction {
            objectName: "mobile-workspace-disconnect"
            isIOS: page.isIOS
            icon: 0xE084 // circle-x
            label: "断开连接"
            onPressed: workspaceState.disconnecting ? null : () => workspaceState.disconnectDevice()
        }
    }
    focus: true
    StackView.onActivated: page.forceActiveFocus()
    Keys.onBackPressed: event => {
        event.accepted = true
        page._leave()
    }

    function _leave() {
        const navigator = MobileNavigation.nearest(page)
        if (navigator && navigator.currentItem === page)
            navigator.popPage()
    }

    function _viewOf(key) {
        const sections = workspaceState.sections
        for (let i = 0; i < sections.length; ++i) {
            if (sections[i].key === key)
                return sections[i].view
        }
        return ""
    }

    MobileDeviceWorkspace {
        id: workspaceState
        devices: page.devices
        deviceKey: page.deviceKey
        onLeft: page._leave()
    }
    Component.onCompleted: workspaceState.start()
    Component.onDestruction: workspaceState.dispose()

    Component {
        id: sectionView
        Loader {
            id: loader
            readonly property string sectionKey: workspaceState.section
            objectName: "mobile-workspace-view-" + sectionKey
            Component.onCompleted: {
                const view = page._viewOf(sectionKey)
                if (view !== "")
                    loader.setSource("qrc:/OrvexDeck/" + view, { isIOS: page.isIOS, workspace: workspaceState })
            }
        }
    }

    MobileWorkspaceSelector {
        id: selector
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        isIOS: page.isIOS
        sections: workspaceState.sections
        selected: workspaceState.section
        onSelect: key => workspaceState.section = key
    }
    OrvexFadePageSwitcher {
        objectName: "mobile-workspace-body"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: selector.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 16
        anchors.bottomMargin: 16 + page.bottomInset
        pageKey: workspaceState.section
        page: sectionView
        duration: 250
    }
}
