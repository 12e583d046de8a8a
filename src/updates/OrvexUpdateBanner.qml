import QtQuick
import OrvexDeck
import QtQuick.Controls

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
        Button {
            text: "下载"
            onClicked: banner.openDownloadRequested()
        }
        Button {
            text: "关闭"
            onClicked: banner.dismissRequested()
        }
    }
}
