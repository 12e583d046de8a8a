import QtQuick
import QtQuick.Controls
import OrvexDeck

// The text surface of a text document: line numbers that follow the text, the wide
// monospace text area in a horizontal scroll view, the key bindings, and above them the
// completion card and the find box.
FocusScope {
    id: surface

    property CodeEditorState editorState: null
    readonly property var colors: OrvexTheme.colors
    // Menlo 13 px where it exists; the gutter's rows follow the text's own line spacing.
    readonly property font codeFont: OrvexTextStyles.monospace(13).font
    // The pitch the text is laid out with (whole pixels per line), so the line numbers
    // keep beside their lines however far the text scrolls; the font's own spacing until
    // the text has been laid out.
    readonly property real rowHeight: field.input.lineCount > 0 ? field.input.contentHeight / field.input.lineCount
                                                                : codeMetrics.lineSpacing
    FontMetrics { id: codeMetrics; font: surface.codeFont }
    readonly property bool focusInside: field.hasFocus || findField.activeFocus
    property bool revealScheduled: false

    function focusEditor() { field.forceInputFocus() }
    function focusFind() {
        findField.forceActiveFocus()
        findField.selectAll()
    }
    // At most one horizontal reveal per frame; the vertical direction is the field's.
    function revealLater() {
        if (revealScheduled)
            return
        revealScheduled = true
        Qt.callLater(() => {
            revealScheduled = false
            const target = editorState.revealOffset(scroller.contentX, scroller.width,
                                              Math.max(0, scroller.contentWidth - scroller.width))
            if (target !== scroller.contentX)
                scroller.contentX = target
        })
    }

    // Key bindings, active while the focus is in the text area or the find field.
    component EditorShortcut: Shortcut {
        context: Qt.WindowShortcut
        enabled: surface.focusInside
        autoRepeat: true
    }
    EditorShortcut { sequences: ["Ctrl+S", "Meta+S"]; onActivated: surface.editorState.save() }
    EditorShortcut { sequences: ["Ctrl+F", "Meta+F"]; onActivated: surface.editorState.showFind() }
    EditorShortcut { sequences: ["Ctrl+/", "Meta+/"]; onActivated: surface.editorState.runCommand("toggleComment") }
    EditorShortcut { sequences: ["Ctrl+Shift+K", "Meta+Shift+K"]; onActivated: surface.editorState.runCommand("deleteLines") }
    EditorShortcut { sequence: "Alt+Up"; onActivated: surface.editorState.runCommand("moveUp") }
    EditorShortcut { sequence: "Alt+Down"; onActivated: surface.editorState.runCommand("moveDown") }
    EditorShortcut { sequence: "Alt+Shift+Up"; onActivated: surface.editorState.runCommand("copyUp") }
    EditorShortcut { sequence: "Alt+Shift+Down"; onActivated: surface.editorState.runCommand("copyDown") }
    EditorShortcut {
        sequence: "Escape"
        onActivated: { if (surface.editorState.handleEscape()) surface.focusEditor() }
    }
    // Tab, and Enter while a completion is shown; the text field claims both ahead of
    // shortcuts. Only the bare keys count (Enter of the keypad included).
    function handleEditorKey(event) {
        const bare = event.modifiers === Qt.NoModifier
        if (event.key === Qt.Key_Tab && bare) {
            if (!editorState.applyCompletion())
                editorState.runCommand("indent")
            return true
        }
        const enter = (event.key === Qt.Key_Return && bare)
            || (event.key === Qt.Key_Enter && (bare || event.modifiers === Qt.KeypadModifier))
        return enter && editorState.completionVisible && editorState.applyCompletion()
    }

    Row {
        anchors.fill: parent

        Rectangle {
            width: 48
            height: parent.height
            color: surface.colors.backgroundMuted
            clip: true
            // Only the rows in sight exist, placed from the text's own scroll position: a
            // list view's origin moves while it scrolls and fed back into its position.
            Item {
                id: gutter
                objectName: "code-editor-line-numbers"
                anchors.fill: parent
                anchors.topMargin: 14
                anchors.bottomMargin: 18
                readonly property int lineCount: surface.editorState.lineCount
                readonly property real scroll: Math.max(0, Math.min(field.contentY,
                                                                    lineCount * surface.rowHeight - height))
                readonly property int first: Math.min(lineCount, Math.floor(scroll / surface.rowHeight))
                Repeater {
                    model: Math.max(0, Math.min(gutter.lineCount - gutter.first,
                                                Math.ceil(gutter.height / surface.rowHeight) + 1))
                    delegate: Text {
                        required property int index
                        readonly property int line: gutter.first + index
                        y: line * surface.rowHeight - gutter.scroll
                        width: 40
                        height: surface.rowHeight
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                        text: line + 1
                        font: surface.codeFont
                        color: surface.colors.textTertiary
                    }
                }
            }
        }
        Rectangle { width: 1; height: parent.height; color: surface.colors.separator }

        Flickable {
            id: scroller
            width: parent.width - 49
            height: parent.height
            contentWidth: Math.max(surface.editorState.textWidth, width)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

            OrvexCodeEditorField {
                id: field
                width: scroller.contentWidth
                height: scroller.height
                controller: surface.editorState.editorController
                style: ({ font: surface.codeFont, lineHeight: 13 * 1.45 })
                cursorColor: surface.colors.accent
                onChanged: text => surface.editorState.handleEditorChanged(text)
                onKeyPressed: event => surface.handleEditorKey(event)
            }
        }
    }

    CodeCompletionCard {
        visible: surface.editorState.completionVisible
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        text: surface.editorState.completionText
        deletesOnly: surface.editorState.completionDeletesOnly
        onApply: () => surface.editorState.applyCompletion()
        onDismiss: () => surface.editorState.dismissCompletion()
    }

    Rectangle {
        id: findBox
        objectName: "code-editor-find"
        visible: surface.editorState.findVisible
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 12
        width: 318
        height: 36
        radius: 7
        color: surface.colors.surface
        border.color: surface.colors.border
        OrvexBoxShadow { anchors.fill: parent; z: -1 }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            spacing: 2
            TextInput {
                id: findField
                objectName: "code-editor-find-input"
                width: 318 - 8 - 47 - 3 * 28 - 10
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                text: surface.editorState.findText
                font: OrvexTextStyles.style(12.5, Font.Normal, 0, 1.2).font
                color: surface.colors.textPrimary
                selectByMouse: true
                onTextEdited: surface.editorState.findText = text
                onAccepted: surface.editorState.selectFindMatch(1, false)
                Text {
                    visible: findField.text.length === 0
                    text: "在当前文件中查找"
                    font: findField.font
                    color: surface.colors.placeholder
                }
            }
            Text {
                width: 47
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: (surface.editorState.findMatchCount === 0 ? 0 : surface.editorState.findMatchIndex + 1) + "/"
                      + surface.editorState.findMatchCount
                font: OrvexTextStyles.style(12, Font.Normal, 0, 1.2).font
                color: surface.colors.textSecondary
            }
            OrvexIconButton {
                size: 28; iconSize: 14
                icon: 0xE048 // previous
                tooltip: "上一个匹配项"
                onPressed: surface.editorState.findMatchCount > 0 ? () => surface.editorState.selectFindMatch(-1, false) : null
            }
            OrvexIconButton {
                size: 28; iconSize: 14
                icon: 0xE049 // next
                tooltip: "下一个匹配项"
                onPressed: surface.editorState.findMatchCount > 0 ? () => surface.editorState.selectFindMatch(1, false) : null
            }
            OrvexIconButton {
                size: 28; iconSize: 14
                icon: 0xE1B2 // close
                tooltip: "关闭查找"
                onPressed: () => surface.editorState.hideFind()
            }
        }
    }
}
