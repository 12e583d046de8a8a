import QtQuick
import OrvexDeck

// The in-app iOS alert: centred, 270 wide, the title and 10 points below it the
// message, then the buttons: first the cancel button with the caller's label (closes
// with none), then one per action (closes with its index), side by side when there
// are two, stacked otherwise.
Item {
    id: alert

    property string title
    property string message
    property string cancelLabel: "取消"
    // {label, destructive, isDefault, key, index}
    property var actions: []

    readonly property var buttons: [{ label: cancelLabel, destructive: false, isDefault: false,
                                      key: "mobile-alert-cancel", index: -1 }].concat(actions)
    readonly property bool sideBySide: buttons.length === 2

    objectName: "mobile-alert"
    anchors.fill: parent

    Rectangle {
        anchors.centerIn: parent
        width: 270
        height: body.height
        radius: 14
        clip: true
        color: MobileTheme.ios.secondarySystemBackground

        MouseArea { anchors.fill: parent }

        Column {
            id: body
            width: parent.width

            Column {
                width: parent.width
                topPadding: 19
                bottomPadding: 19
                Text {
                    width: parent.width
                    leftPadding: 16
                    rightPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: alert.title
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: MobileTheme.ios.label
                }
                Item { width: 1; height: alert.message.length > 0 ? 10 : 0 }
                Text {
                    objectName: "mobile-alert-message"
                    width: parent.width
                    visible: alert.message.length > 0
                    leftPadding: 16
                    rightPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: alert.message
                    font.pixelSize: 13
                    color: MobileTheme.ios.label
                }
            }
            Rectangle { width: parent.width; height: 1; color: MobileTheme.ios.separator }
            Flow {
                width: parent.width
                Repeater {
                    model: alert.buttons
                    Row {
                        required property var modelData
                        required property int index
                        width: alert.sideBySide ? body.width / 2 : body.width
                        Rectangle {
                            width: alert.sideBySide && index > 0 ? 1 : 0
                            height: 44
                            color: MobileTheme.ios.separator
                        }
                        Column {
                            width: parent.width - (alert.sideBySide && index > 0 ? 1 : 0)
                            Rectangle {
                                width: parent.width
                                height: !alert.sideBySide && index > 0 ? 1 : 0
                                color: MobileTheme.ios.separator
                            }
                            MobileDialogButton {
                                objectName: modelData.key || ""
                                width: parent.width
                                height: 44
                                label: modelData.label
                                destructive: modelData.destructive
                                isDefault: modelData.isDefault
                                onPressed: () => modelData.index < 0 ? OrvexModalRoute.close() : OrvexModalRoute.close(modelData.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
