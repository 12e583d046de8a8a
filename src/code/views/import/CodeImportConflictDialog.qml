import QtQuick
import OrvexDeck

// Asks what to do with names that already exist in the destination. Closes its route
// with "keepBoth" or "replace"; cancelling or dismissing gives none.
OrvexDialog {
    id: dialog

    property string message

    objectName: "code-import-conflict-dialog"
    titleText: "目标位置已有同名内容"
    maxWidth: 420
    body: Component {
        Text {
            objectName: "code-import-conflict-message"
            readonly property var textStyle: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5)
            text: dialog.message
            font: textStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: textStyle.lineHeight
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "code-import-conflict-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "code-import-conflict-keep-both"
            label: "保留两份"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close("keepBoth")
        },
        OrvexDialogAction {
            objectName: "code-import-conflict-replace"
            label: "替换并合并"
            role: OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close("replace")
        }
    ]
}
