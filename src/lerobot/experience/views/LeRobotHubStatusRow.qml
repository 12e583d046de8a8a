import QtQuick
import OrvexDeck

// Whether an upload to the Hub is ready ({title, text, tone, login}); "登录" while the
// Hub does not count as logged in. Nothing while the upload is off.
Column {
    id: row

    property var hub: ({})
    property bool busy: false
    property var onLogin: null
    property string loginName

    visible: hub !== undefined && hub.title !== undefined
    spacing: 8
    LeRobotStatusBlock {
        width: parent.width
        glyph: 0xE0AD
        title: row.hub ? row.hub.title ?? "" : ""
        text: row.hub ? row.hub.text ?? "" : ""
        tone: row.hub ? row.hub.tone ?? "neutral" : "neutral"
    }
    LeRobotSecondaryActionButton {
        objectName: row.loginName
        visible: row.hub !== undefined && row.hub.login === true
        label: "登录"
        onPressed: row.busy ? null : row.onLogin
    }
}
