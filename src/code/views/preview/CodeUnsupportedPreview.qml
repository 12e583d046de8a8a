import QtQuick
import OrvexDeck

// A file that is not shown here: its icon, its name, why, and the download action.
Item {
    id: notice

    property string fileName
    property string iconName: "file"
    property string message
    property var downloadHandler: null

    objectName: "code-unsupported-preview"

    Column {
        anchors.centerIn: parent
        width: Math.min(420, notice.width - 32)
        spacing: 12
        CodePreviewFileIcon {
            objectName: "code-unsupported-icon"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: notice.iconName
        }
        Text {
            objectName: "code-unsupported-name"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: notice.fileName
            font: OrvexTextStyles.style(15, Font.DemiBold, 0, 1.3).font
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            objectName: "code-unsupported-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: notice.message
            font: OrvexTextStyles.style(13, Font.Normal, 0, 1.5).font
            color: OrvexTheme.palette.textSecondary
        }
        WorkbenchPillButton {
            objectName: "code-preview-download"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "下载到本机"
            icon: 0xE0B2 // download
            variant: WorkbenchPillVariant.Neutral
            onPressed: notice.downloadHandler
        }
    }
}
