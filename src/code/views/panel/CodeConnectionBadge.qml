import QtQuick
import OrvexDeck

// The panel header's connection state: a dot and a short text.
Row {
    id: badge

    // The session's stage name ("failed", "ready", …) and its user name.
    property string stage
    property string username

    objectName: "code-connection-badge"
    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: badge.stage === "failed" ? OrvexTheme.palette.danger
             : badge.stage === "ready" ? OrvexTheme.palette.success : OrvexTheme.palette.textTertiary
    }
    Text {
        objectName: "code-connection-text"
        anchors.verticalCenter: parent.verticalCenter
        text: badge.stage === "failed" ? "连接失败"
            : badge.stage === "ready" ? "已连接 · " + badge.username : "正在连接"
        font: OrvexTextStyles.style(12.5, Font.Medium, 0).font
        color: OrvexTheme.palette.textSecondary
    }
}
