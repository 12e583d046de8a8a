import QtQuick
import OrvexDeck

// The Android look's alert of the Code section: title, message, "取消" and the given
// buttons ({label, value, key, destructive}); a destructive one is drawn in the error
// colour. "取消" and a tap outside close it with nothing.
Item {
    id: dialog

    property string title
    property string message
    property var buttons: []

    objectName: "mobile-code-alert"
    anchors.fill: parent

    MouseArea { anchors.fill: parent; onClicked: OrvexModalRoute.close() }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        height: body.height + 48
        radius: 28
        color: MobileTheme.material.scheme.surfaceContainer

        MouseArea { anchors.fill: parent }

        Column {
            id: body
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            Text {
                width: parent.width
                text: dialog.title
                wrapMode: Text.Wrap
                font.pixelSize: 22
                color: MobileTheme.material.scheme.onSurface
            }
            Text {
                objectName: "mobile-code-alert-message"
                width: parent.width
                text: dialog.message
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: MobileTheme.material.scheme.onSurfaceVariant
            }
            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft
                spacing: 4
                Repeater {
                    model: dialog.buttons
                    delegate: OrvexTapTarget {
                        required property var modelData
                        objectName: modelData.key || ""
                        implicitWidth: label.implicitWidth + 24
                        implicitHeight: 40
                        semanticLabel: modelData.label
                        onTap: () => OrvexModalRoute.close(modelData.value)
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: modelData.label
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: modelData.destructive ? MobileTheme.material.scheme.error
                                                         : MobileTheme.material.scheme.primary
                        }
                    }
                }
                MobileTextButton {
                    objectName: "mobile-code-alert-cancel"
                    label: "取消"
                    onPressed: () => OrvexModalRoute.close()
                }
            }
        }
    }
}
