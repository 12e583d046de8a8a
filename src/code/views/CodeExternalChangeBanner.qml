import QtQuick
import QtQuick.Layouts
import OrvexDeck

// Shown while the device's copy of the open file changed under unsaved edits.
Rectangle {
    id: banner

    property string name
    property var onKeep: null
    property var onReload: null
    readonly property bool narrow: width < 520

    objectName: "code-external-change-banner"
    implicitHeight: layout.implicitHeight + 16
    color: Qt.rgba(OrvexTheme.colors.warning.r, OrvexTheme.colors.warning.g, OrvexTheme.colors.warning.b, 0.12)

    GridLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 8
        columns: banner.narrow ? 1 : 2
        rowSpacing: 7
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: String.fromCodePoint(0xE077) // warning
                font.family: "lucide"
                font.pixelSize: 15
                color: OrvexTheme.colors.warning
            }
            Text {
                Layout.fillWidth: true
                text: "设备上的“" + banner.name + "”已更新。重新加载会覆盖当前未保存内容。"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: OrvexTextStyles.style(12, Font.Normal, 0, 1.3).font
                color: OrvexTheme.colors.textPrimary
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            WorkbenchPillButton {
                label: "保留修改"
                variant: WorkbenchPillVariant.Neutral
                onPressed: banner.onKeep
            }
            WorkbenchPillButton {
                label: "重新加载"
                variant: WorkbenchPillVariant.Primary
                onPressed: banner.onReload
            }
        }
    }
}
