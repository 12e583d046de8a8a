import QtQuick
import OrvexDeck

// Above the editor while the device's copy changed under unsaved edits.
MobileGlassSurface {
    id: notice

    property bool isIOS: false
    property var onKeep: null
    property var onReload: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: notice.isIOS }

    objectName: "mobile-code-conflict"
    radius: 12
    implicitHeight: 44

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        text: "设备上的文件已更新。"
        elide: Text.ElideRight
        font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.2).font
        color: notice.colors.label
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        MobileTextButton {
            objectName: "mobile-code-conflict-reload"
            isIOS: notice.isIOS
            label: "重新加载"
            onPressed: notice.onReload
        }
        MobileTextButton {
            objectName: "mobile-code-conflict-keep"
            isIOS: notice.isIOS
            label: "保留修改"
            onPressed: notice.onKeep
        }
    }
}
