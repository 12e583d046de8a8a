import QtQuick
import OrvexDeck

// The frame of every full phone page, in the iOS or the Android look: a fixed header
// and the body below it, on the page background. A tab's first page takes the
// large-title header (`largeTitle`); a pushed page the compact one with its back
// button, title and one action on the right (`trailing`, else the account button when
// `onAccount` is given). Without `onBack` the back button pops the nearest navigator.
Rectangle {
    id: page

    property bool isIOS: false
    property string title
    property var onAccount: null
    property bool showBack: false
    property var onBack: null
    // A Component of MobileHeaderAction; it replaces the account button.
    property Component trailing: null
    property bool largeTitle: false
    // The page's content fills the height under the header.
    default property alias body: bodyArea.data
    readonly property Item bodyItem: bodyArea
    readonly property Item header: headerLoader.item

    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.pageBackground

    Component {
        id: largeHeader
        MobileLargeTitleHeader {
            isIOS: page.isIOS
            title: page.title
            onAccount: page.onAccount
        }
    }
    Component {
        id: compactHeader
        MobileCompactHeader {
            isIOS: page.isIOS
            title: page.title
            showBack: page.showBack
            onBack: page.onBack
            onAccount: page.onAccount
            trailing: page.trailing
        }
    }

    Loader {
        id: headerLoader
        z: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        sourceComponent: page.largeTitle ? largeHeader : compactHeader
    }
    Item {
        id: bodyArea
        objectName: "mobile-page-body"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: headerLoader.bottom
        anchors.bottom: parent.bottom
        clip: true
    }
}
