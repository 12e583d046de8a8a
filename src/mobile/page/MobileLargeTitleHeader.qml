import QtQuick
import OrvexDeck

// The header of a tab's first page: today's date over a big title, and on the right
// the account button when `onAccount` is given. The date is the one of the day the
// header was built.
Item {
    id: header

    property bool isIOS: false
    property string title
    property var onAccount: null
    property string accountButtonName: "mobile-account-button"

    readonly property var _tokens: MobileTheme.material.tokens
    readonly property string dateLine: MobileHeaderDate.today()

    implicitHeight: 12 + titleColumn.implicitHeight + 6

    Column {
        id: titleColumn
        x: 20
        y: 12
        width: header.width - 40 - (account.visible ? account.width + 12 : 0)
        spacing: 2

        Text {
            objectName: "mobile-large-title-date"
            width: parent.width
            text: header.dateLine
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: header._tokens.textTertiary
            elide: Text.ElideRight
        }
        Text {
            objectName: "mobile-large-title"
            width: parent.width
            text: header.title
            font.pixelSize: 34
            font.weight: Font.ExtraBold
            lineHeight: 1.1
            color: header._tokens.textPrimary
            elide: Text.ElideRight
        }
    }

    OrvexTapTarget {
        id: account
        objectName: header.accountButtonName
        visible: typeof header.onAccount === "function"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: titleColumn.bottom
        width: 34
        height: 34
        semanticLabel: "账号"
        pressedScale: 0.98
        borderRadius: 17
        onTap: visible ? () => header.onAccount() : null

        Text {
            anchors.centerIn: parent
            font.family: OrvexIcons.family
            font.pixelSize: 34
            text: OrvexIcons.glyph(0xE461) // circle-user
            color: header._tokens.textSecondary
        }
    }
}
