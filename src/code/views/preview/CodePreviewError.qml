import QtQuick
import OrvexDeck

// A preview that failed: the error icon, the message and the download action, centred.
Item {
    id: notice

    property string message
    property var downloadHandler: null

    objectName: "code-preview-error"

    Column {
        anchors.centerIn: parent
        width: Math.min(430, notice.width - 32)
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: OrvexIcons.glyph(0xE077) // alert-circle
            font.family: OrvexIcons.family
            font.pixelSize: 34
            color: OrvexTheme.palette.danger
        }
        Text {
            objectName: "code-preview-error-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: notice.message
            font: OrvexTextStyles.style(13.5, Font.Normal, 0, 1.5).font
            color: OrvexTheme.palette.textPrimary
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
