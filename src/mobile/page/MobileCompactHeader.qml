import QtQuick
import OrvexDeck

// The header of a pushed page: a back button on the left (or an empty 44-point space),
// the title, and on the right the page's own action, else the account button, else an
// empty space. iOS look: the title centred over the whole width on a blurred
// translucent bar; Android look: the title left-aligned after the back button on the
// surface colour.
Item {
    id: header

    property bool isIOS: false
    property string title
    property bool showBack: false
    property var onBack: null
    property var onAccount: null
    // A MobileHeaderAction Component, shown in place of the account button.
    property Component trailing: null
    // What lies behind the bar (iOS look blurs it).
    property Item backdrop: null

    // The back button's default: the nearest navigator pops the page if it can.
    function goBack() {
        if (typeof onBack === "function") {
            onBack()
            return
        }
        const navigator = MobileNavigation.nearest(header)
        if (navigator && navigator.depth > 1)
            navigator.popPage()
    }

    readonly property color _titleColor: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property color _border: MobileTheme.material.scheme.outlineVariant

    implicitHeight: isIOS ? 52 : 60
    clip: true

    // The bar's surface.
    OrvexBackdropBlur {
        anchors.fill: parent
        visible: header.isIOS && header.backdrop !== null
        source: header.backdrop
        sigma: 22
    }
    Rectangle {
        objectName: "mobile-header-surface"
        anchors.fill: parent
        color: header.isIOS ? (MobileTheme.dark ? "#8F17181B" : "#A8FFFFFF")
                            : Qt.rgba(MobileTheme.material.scheme.surface.r, MobileTheme.material.scheme.surface.g,
                                      MobileTheme.material.scheme.surface.b, 0.96)
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(header._border.r, header._border.g, header._border.b, header.isIOS ? 0.34 : 0.5)
    }

    Component {
        id: backButton
        MobileHeaderAction {
            objectName: "mobile-header-back"
            isIOS: header.isIOS
            icon: header.isIOS ? 0xE06E : 0xE048 // chevron-left, arrow-left
            label: "返回"
            onPressed: () => header.goBack()
        }
    }
    Component {
        id: accountButton
        MobileHeaderAction {
            objectName: "mobile-account-button"
            isIOS: header.isIOS
            icon: 0xE461 // circle-user
            label: "账户"
            onPressed: () => header.onAccount()
        }
    }
    Component {
        id: emptySpace
        Item {
            implicitWidth: 44
            implicitHeight: 44
        }
    }

    Loader {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: header.showBack ? backButton : emptySpace
    }
    Loader {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: header.trailing !== null ? header.trailing
                         : typeof header.onAccount === "function" ? accountButton : emptySpace
    }
    Text {
        objectName: "mobile-header-title"
        anchors.verticalCenter: parent.verticalCenter
        x: header.isIOS ? 12 + 44 + 8 : (header.showBack ? leading.x + leading.width + 4 : 12)
        width: header.isIOS ? header.width - 2 * (12 + 44 + 8) : trailingSlot.x - x - 8
        horizontalAlignment: header.isIOS ? Text.AlignHCenter : Text.AlignLeft
        text: header.title
        font.pixelSize: header.isIOS ? 17 : 20
        font.weight: Font.DemiBold
        color: header._titleColor
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
