import QtQuick
import OrvexDeck

// The note the session leaves while it compacts the conversation's context: shimmering
// while the compaction runs, plain once it is done. Assistive technology hears it change.
Item {
    id: note

    property bool running: false
    readonly property string text: running ? "正在压缩上下文" : "已压缩上下文"

    implicitHeight: running ? shimmer.implicitHeight : plain.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: "OrvexDeck Agent " + text
    Accessible.description: text

    AgentThinkingShimmerText {
        id: shimmer
        objectName: "agent-compaction-shimmer"
        visible: note.running
        width: Math.min(note.width, implicitWidth)
        clip: true
        text: note.text
        textColor: OrvexTheme.palette.textTertiary
        fontSize: 12.5
        fontWeight: Font.Normal
        lineHeight: 1.5
        maximumLineCount: 1
    }
    Text {
        id: plain
        objectName: "agent-compaction-text"
        visible: !note.running
        width: note.width
        text: note.text
        wrapMode: Text.Wrap
        font.pixelSize: 13 // 12.5, rounded as the shimmer label rounds it
        lineHeight: 1.5
        color: OrvexTheme.palette.textTertiary
    }
}
