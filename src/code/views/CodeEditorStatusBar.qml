import QtQuick
import QtQuick.Layouts
import OrvexDeck

// Under the editor: path, language, saved state, caret and line count of a text
// document, or path, kind, size and download of a previewed file; then auto-save.
Item {
    id: bar

    property CodeEditorState editorState: null
    property var onDownload: null
    readonly property var colors: OrvexTheme.colors
    readonly property bool preview: editorState.hasDocument && !editorState.activeIsText

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: bar.editorState.activePath
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font: OrvexTextStyles.monospace(11.5).font
            color: bar.colors.textTertiary
        }
        Text {
            objectName: "code-editor-language"
            visible: bar.editorState.hasDocument
            text: bar.preview ? bar.editorState.activeKindLabel : bar.editorState.languageText
            font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
            color: bar.colors.textSecondary
        }
        Text {
            visible: bar.preview && bar.editorState.activeSizeText.length > 0
            text: bar.editorState.activeSizeText
            font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
            color: bar.colors.textSecondary
        }
        OrvexIconButton {
            visible: bar.preview
            size: 24; iconSize: 14
            icon: 0xE145 // download
            tooltip: "下载到本机"
            onPressed: () => {
                if (typeof bar.onDownload === "function") {
                    const path = bar.editorState.activePath
                    bar.onDownload(path, path.substring(path.lastIndexOf("/") + 1))
                }
            }
        }
        Text {
            visible: bar.editorState.activeIsText
            text: bar.editorState.activeDirty ? "未保存" : "已保存"
            font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
            color: bar.editorState.activeDirty ? bar.colors.accent : bar.colors.textTertiary
        }
        Text {
            objectName: "code-editor-cursor-position"
            visible: bar.editorState.activeIsText
            text: "行 " + bar.editorState.caretLine + "，列 " + bar.editorState.caretColumn
            font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
            color: bar.colors.textSecondary
        }
        Text {
            visible: bar.editorState.activeIsText
            text: bar.editorState.lineCount + " 行"
            font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
            color: bar.colors.textSecondary
        }
        Row {
            visible: !bar.preview
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "自动保存"
                font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
                color: bar.colors.textSecondary
            }
            WorkbenchToggle {
                objectName: "code-auto-save"
                anchors.verticalCenter: parent.verticalCenter
                value: bar.editorState.autoSave
                onChanged: bar.editorState.busy ? null : value => bar.editorState.setAutoSave(value)
            }
        }
    }
}
