import QtQuick
import OrvexDeck

// After a failure reaching the Hub: what to restore, with "重新登录 Hugging Face" and the
// page's own way on where they help. Buttons wait while a task runs.
Column {
    id: card

    // {title, message, offersLogin, offersPrimary}
    property var recovery: ({})
    property bool busy: false
    property var onLogin: null
    property var onPrimary: null
    property string primaryLabel

    spacing: 10

    LeRobotStatusBlock {
        width: parent.width
        title: card.recovery.title ?? ""
        text: card.recovery.message ?? ""
        tone: "error"
    }
    Row {
        spacing: 8
        LeRobotSecondaryActionButton {
            objectName: "lerobot-hub-recovery-login"
            visible: card.recovery.offersLogin === true
            label: "重新登录 Hugging Face"
            onPressed: card.busy ? null : card.onLogin
        }
        LeRobotPrimaryActionButton {
            objectName: "lerobot-hub-recovery-primary"
            visible: card.recovery.offersPrimary === true && typeof card.onPrimary === "function"
            label: card.primaryLabel
            onPressed: card.busy ? null : card.onPrimary
        }
    }
}
