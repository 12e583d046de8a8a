import QtQuick
import OrvexDeck

// A yes/no question: closes its route with true on confirm and false on cancel (a
// dismissal also answers false). Opened by OrvexModalHost.showOrvexConfirmDialog.
OrvexDialog {
    id: confirm

    property string message
    property string confirmLabel: "确定"
    property string cancelLabel: "取消"
    property int confirmRole: OrvexActionRole.Primary
    property string dialogKey
    property string confirmKey

    objectName: dialogKey
    maxWidth: 420
    body: Component {
        Text {
            objectName: "orvex-confirm-message"
            readonly property var textStyle: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5)
            text: confirm.message
            font: textStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: textStyle.lineHeight
            color: OrvexTheme.palette.textSecondary
            wrapMode: Text.Wrap
        }
    }
    actions: [
        OrvexDialogAction {
            objectName: "orvex-confirm-cancel"
            label: confirm.cancelLabel
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close(false)
        },
        OrvexDialogAction {
            objectName: confirm.confirmKey.length > 0 ? confirm.confirmKey : "orvex-confirm-accept"
            label: confirm.confirmLabel
            role: confirm.confirmRole
            onPressed: () => OrvexModalRoute.close(true)
        }
    ]
}
