import QtQuick
import OrvexDeck

// Before OrvexDeck prepares an asset it manages itself (the SmolVLA base model): what
// will be fetched, and a note on how it is kept. Closes with true on the confirm button
// and false on "暂不准备". `dialog`: LeRobotSafetyDialog as a map, its first item the note.
OrvexDialog {
    id: preparation

    property var dialog: ({})

    readonly property var _note: (dialog.items ?? [])[0] ?? ({})

    objectName: "lerobot-managed-asset-dialog"
    maxWidth: 500
    title: Component {
        Row {
            spacing: 10
            OrvexDialogTitleIcon {
                icon: 0xE129
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: preparation.dialog.title ?? ""
                font: OrvexTextStyles.style(18, Font.DemiBold).font
                color: OrvexTheme.palette.textPrimary
            }
        }
    }
    body: Component {
        Column {
            spacing: 14
            Text {
                objectName: "lerobot-managed-asset-message"
                readonly property var textStyle: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5)
                width: parent.width
                text: preparation.dialog.message ?? ""
                font: textStyle.font
                lineHeightMode: Text.FixedHeight
                lineHeight: textStyle.lineHeight
                color: OrvexTheme.palette.textSecondary
                wrapMode: Text.Wrap
            }
            LeRobotStatusBlock {
                objectName: "lerobot-managed-asset-note"
                width: parent.width
                glyph: preparation._note.glyph ?? 0
                title: preparation._note.title ?? ""
                text: preparation._note.detail ?? ""
            }
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "lerobot-model-prepare-later"
            label: "暂不准备"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: preparation.dialog.confirmKey ?? "lerobot-model-prepare-confirm"
            label: preparation.dialog.confirmLabel ?? ""
            role: OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close(true)
        }
    ]
}
