import QtQuick
import OrvexDeck

// The account page's profile: the avatar, the name (20-point bold, one line) and the
// e-mail (13-point secondary, at most two lines); signed in, "更换头像" below them,
// reading "正在更新…" and disabled while a picture uploads. On glass (iOS, radius 24)
// or a card (Android).
Item {
    id: header

    property bool isIOS: false
    property string name
    property string email
    property var avatar: null
    property bool signedIn: false
    property bool uploading: false
    property var onChangeAvatar: null

    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant

    objectName: "mobile-account-profile"
    implicitHeight: content.height + 40

    MobileGlassSurface {
        anchors.fill: parent
        visible: header.isIOS
        radius: 24
    }
    MobileCard {
        anchors.fill: parent
        visible: !header.isIOS
        radius: 24
    }
    Column {
        id: content
        x: 20
        y: 20
        width: header.width - 40
        spacing: 12

        Row {
            width: parent.width
            spacing: 16
            MobileAccountAvatar {
                name: header.name
                image: header.avatar
            }
            Column {
                width: parent.width - 76 - 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "mobile-account-name"
                    width: parent.width
                    text: header.name
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: header.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
                }
                Text {
                    objectName: "mobile-account-email-line"
                    width: parent.width
                    text: header.email
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: header.secondary
                }
            }
        }
        OrvexTapTarget {
            id: change
            objectName: "mobile-account-change-avatar"
            visible: header.signedIn
            implicitWidth: changeRow.implicitWidth + 24
            implicitHeight: 40
            semanticLabel: changeText.text
            pointerExitCancelsPress: true
            onTap: header.uploading ? null : header.onChangeAvatar
            Row {
                id: changeRow
                anchors.centerIn: parent
                spacing: 6
                Text {
                    visible: !header.isIOS
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(0xE0F6) // image
                    color: MobileTheme.material.scheme.primary
                }
                Text {
                    id: changeText
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.uploading ? "正在更新…" : "更换头像"
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: header.isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.primary
                }
            }
            opacity: enabled ? (pressed ? 0.6 : 1) : 0.4
        }
    }
}
