import QtQuick
import OrvexDeck

// A fenced or indented code block: the language as a label ("PLAINTEXT" without one),
// the code in a monospace font that scrolls sideways instead of wrapping, and a copy
// button that reads "已复制" for 1400 ms after a copy.
Rectangle {
    id: block

    property string code
    property string label: "PLAINTEXT"
    property bool copied: false

    objectName: "agent-code-block"
    implicitHeight: header.height + scroller.height
    radius: 12
    color: AgentConversationStyle.codeBackground
    border.width: 1
    border.color: AgentConversationStyle.codeBorder

    function copy() {
        AgentTimelineTexts.copyText(code)
        copied = true
        resetCopied.restart()
    }

    Timer {
        id: resetCopied
        interval: 1400
        onTriggered: block.copied = false
    }

    Item {
        id: header
        width: parent.width
        height: 13 + labelText.implicitHeight
        Text {
            id: labelText
            objectName: "agent-code-block-label"
            x: 16
            y: 13
            width: parent.width - 32 - 32
            text: block.label
            elide: Text.ElideRight
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 0.96
            color: AgentConversationStyle.codeLabel
        }
    }

    OrvexIconButton {
        objectName: "agent-code-block-copy"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 4
        anchors.rightMargin: 4
        size: 32
        iconSize: 15
        icon: block.copied ? 0xE06C : 0xE09E
        tooltip: block.copied ? "已复制" : "复制代码"
        onPressed: () => block.copy()
    }

    Flickable {
        id: scroller
        objectName: "agent-code-block-scroller"
        anchors.top: header.bottom
        width: parent.width
        height: codeText.implicitHeight + 8 + 16
        contentWidth: codeText.implicitWidth + 40
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        TextEdit {
            id: codeText
            objectName: "agent-code-block-text"
            x: 20
            y: 8
            text: block.code
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.NoWrap
            font.family: AgentTimelineTexts.monospaceFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: AgentConversationStyle.codeText
            selectionColor: OrvexTheme.palette.accentSoft
        }
    }
}
