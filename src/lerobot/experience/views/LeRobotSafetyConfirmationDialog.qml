import QtQuick
import OrvexDeck

// The confirmation before a command that moves an arm, writes servo ids or calibrates:
// the message and the statements to read (not checkboxes; the one confirm button accepts
// them all). Closes with true on confirm and false on "取消"; the barrier never closes it.
// `dialog`: LeRobotSafetyDialog as a map.
OrvexDialog {
    id: safety

    property var dialog: ({})

    objectName: "lerobot-safety-dialog"
    maxWidth: 520
    titleText: dialog.title || ""
    body: Component {
        Column {
            spacing: 14
            Text {
                objectName: "lerobot-safety-message"
                readonly property var textStyle: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5)
                width: parent.width
                text: safety.dialog.message || ""
                font: textStyle.font
                lineHeightMode: Text.FixedHeight
                lineHeight: textStyle.lineHeight
                color: OrvexTheme.palette.textSecondary
                wrapMode: Text.Wrap
            }
            Column {
                width: parent.width
                spacing: 10
                Repeater {
                    model: safety.dialog.items || []
                    delegate: Row {
                        id: checkRow
                        required property var modelData
                        required property int index
                        objectName: "lerobot-safety-check-" + index
                        width: parent.width
                        spacing: 12
                        Rectangle {
                            width: 34
                            height: 34
                            radius: 8
                            color: OrvexTheme.palette.fill
                            LeRobotGlyph {
                                anchors.centerIn: parent
                                glyph: checkRow.modelData.glyph
                                size: 17
                                color: OrvexTheme.palette.accent
                            }
                        }
                        Column {
                            width: checkRow.width - 46
                            spacing: 2
                            Text {
                                width: parent.width
                                text: checkRow.modelData.title
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: OrvexTheme.palette.textPrimary
                                wrapMode: Text.Wrap
                            }
                            Text {
                                width: parent.width
                                text: checkRow.modelData.detail
                                font.pixelSize: 12
                                color: OrvexTheme.palette.textSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "lerobot-safety-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: safety.dialog.confirmKey || "lerobot-safety-confirm"
            label: safety.dialog.confirmLabel || ""
            role: safety.dialog.destructive ? OrvexActionRole.Destructive : OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close(true)
        }
    ]
}
