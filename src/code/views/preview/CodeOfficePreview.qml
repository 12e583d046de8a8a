import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import OrvexDeck

// The plain text of an Office document under a header with its icon, name, size and
// the download action; spreadsheets in a monospaced font so columns line up.
Item {
    id: preview

    property QtObject session: null
    property string path
    property var downloadHandler: null

    objectName: "code-office-preview-frame"

    CodeOfficePreviewModel {
        id: office
        objectName: "code-office-model"
        session: preview.session
        path: preview.path
    }

    OrvexSpinner {
        anchors.centerIn: parent
        visible: office.pending
    }
    CodePreviewError {
        anchors.fill: parent
        visible: !office.pending && office.errorText.length > 0
        message: office.errorText
        downloadHandler: preview.downloadHandler
    }

    ColumnLayout {
        objectName: "code-office-preview"
        anchors.fill: parent
        spacing: 0
        visible: !office.pending && office.errorText.length === 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 42
            Layout.leftMargin: 14
            Layout.rightMargin: 8
            spacing: 8
            CodePreviewFileIcon {
                objectName: "code-office-icon"
                iconName: office.iconName
                size: 17
                color: OrvexTheme.palette.accent
            }
            Text {
                Layout.fillWidth: true
                text: office.fileName
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(13, Font.DemiBold, 0, 1.2).font
                color: OrvexTheme.palette.textPrimary
            }
            Text {
                objectName: "code-office-size"
                text: office.sizeText
                font: OrvexTextStyles.style(12, Font.Normal, 0, 1.2).font
                color: OrvexTheme.palette.textTertiary
            }
            OrvexIconButton {
                objectName: "code-office-download"
                icon: 0xE0B2 // download
                tooltip: "下载到本机"
                onPressed: preview.downloadHandler
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: OrvexTheme.palette.separator }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: OrvexTheme.palette.canvas
            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.margins: 14
                clip: true
                contentWidth: width
                contentHeight: body.contentHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                TextEdit {
                    id: body
                    objectName: "code-office-text"
                    width: scroller.width
                    readOnly: true
                    selectByMouse: true
                    cursorVisible: false
                    wrapMode: TextEdit.Wrap
                    text: office.text
                    textFormat: TextEdit.PlainText
                    font: office.monospace ? OrvexTextStyles.monospace(12).font
                                           : OrvexTextStyles.style(13.5, Font.Normal, 0, 1.65).font
                    color: OrvexTheme.palette.textPrimary
                }
            }
        }
    }
}
