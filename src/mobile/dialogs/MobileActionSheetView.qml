import QtQuick
import OrvexDeck

// The in-app iOS action sheet: at the bottom, one rounded group with the title, the
// message and a button per action, and below it the separate "取消". A button closes
// the route with its action's index; "取消" and a tap outside close it with none. The
// default flag has no look here.
Item {
    id: sheet

    property string title
    property string message
    // {label, destructive, isDefault, key, index}
    property var actions: []

    objectName: "mobile-action-sheet"
    anchors.fill: parent

    Column {
        id: panels
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 8

        Rectangle {
            width: parent.width
            height: group.height
            radius: 14
            clip: true
            color: MobileTheme.ios.secondarySystemBackground

            // Taps between the buttons stay on the sheet.
            MouseArea { anchors.fill: parent }

            Column {
                id: group
                width: parent.width

                Column {
                    width: parent.width
                    visible: sheet.title.length > 0 || sheet.message.length > 0
                    topPadding: 14
                    bottomPadding: 14
                    spacing: 4
                    Text {
                        width: parent.width
                        visible: sheet.title.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        leftPadding: 16
                        rightPadding: 16
                        text: sheet.title
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: MobileTheme.ios.secondaryLabel
                    }
                    Text {
                        width: parent.width
                        visible: sheet.message.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        leftPadding: 16
                        rightPadding: 16
                        text: sheet.message
                        font.pixelSize: 13
                        color: MobileTheme.ios.secondaryLabel
                    }
                }
                Repeater {
                    model: sheet.actions
                    Column {
                        required property var modelData
                        required property int index
                        width: group.width
                        Rectangle {
                            width: parent.width
                            height: 1
                            visible: index > 0 || sheet.title.length > 0 || sheet.message.length > 0
                            color: MobileTheme.ios.separator
                        }
                        MobileDialogButton {
                            objectName: modelData.key || ""
                            width: parent.width
                            height: 57
                            fontSize: 20
                            label: modelData.label
                            destructive: modelData.destructive
                            onPressed: () => OrvexModalRoute.close(modelData.index)
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 57
            radius: 14
            color: MobileTheme.ios.secondarySystemBackground
            MobileDialogButton {
                objectName: "mobile-action-sheet-cancel"
                anchors.fill: parent
                fontSize: 20
                isDefault: true
                label: "取消"
                onPressed: () => OrvexModalRoute.close()
            }
        }
    }
}
