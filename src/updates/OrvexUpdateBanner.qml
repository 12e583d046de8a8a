import QtQuick
import OrvexDeck

// Stand-in for the update banner until self-update lands: names the offered version
// and offers download and dismissal.
Rectangle {
    id: banner

    property string version: ""
    signal dismissRequested()
    signal openDownloadRequested()

    objectName: "app-update-banner-view"
    width: 320
    height: 64
    radius: 12
    color: OrvexTheme.colors.elevatedSurface
    border.color: OrvexTheme.colors.border

    Row {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "发现新版本 " + banner.version
            color: OrvexTheme.colors.textPrimary
        }
        OrvexActionButton {
            label: "下载"
            onPressed: function() { banner.openDownloadRequested() }
        }
        OrvexActionButton {
            label: "关闭"
            role: OrvexActionRole.Secondary
            appearance: OrvexActionAppearance.Outlined
            onPressed: function() { banner.dismissRequested() }
        }
    }
}
