import QtQuick
import OrvexDeck

// The completion offered at the caret, in the editor's corner: what it inserts, or the
// text it deletes struck through, with apply and dismiss.
Rectangle {
    id: card

    property string text
    property bool deletesOnly: false
    property var onApply: null
    property var onDismiss: null
    readonly property var colors: OrvexTheme.colors

    objectName: "code-completion-preview"
    Accessible.name: "代码补全建议"
    width: Math.min(360, row.implicitWidth + 16)
    height: row.implicitHeight + 12
    radius: 8
    color: colors.surface
    border.color: colors.border
    OrvexBoxShadow { anchors.fill: parent; z: -1 }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: String.fromCodePoint(card.deletesOnly ? 0xE18E : 0xE13D) // trash / plus
            font.family: "lucide"
            font.pixelSize: 14
            color: card.colors.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 360 - 16 - 14 - 2 * 28 - 18)
            text: card.text.length === 0 ? " " : card.text
            font: {
                const code = OrvexTextStyles.monospace(12).font
                code.strikeout = card.deletesOnly
                return code
            }
            lineHeight: 1.35
            maximumLineCount: 5
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            textFormat: Text.PlainText
            color: card.deletesOnly ? card.colors.textTertiary : card.colors.textPrimary
        }
        OrvexIconButton {
            objectName: "code-completion-apply"
            size: 28; iconSize: 14
            icon: 0xE06C // check
            tooltip: "应用补全"
            onPressed: card.onApply
        }
        OrvexIconButton {
            objectName: "code-completion-dismiss"
            size: 28; iconSize: 14
            icon: 0xE1B2 // x
            tooltip: "忽略补全"
            onPressed: card.onDismiss
        }
    }
}
