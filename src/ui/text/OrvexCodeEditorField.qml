import QtQuick
import OrvexDeck

// The code workspace's editing surface: a multi-line input filling its box, from the
// top, in the caller's style and cursor colour. The text, its selection and its
// styling (syntax colours) come from the caller's controller, which receives the
// shown document. A thin focus ring shows while the input has focus. It draws no line
// numbers and handles no keys of its own; `onKeyPressed` sees each key press first.
Item {
    id: editorField

    property OrvexTextEditingController controller: null
    // The caller's style: an OrvexTextStyle or an object with `font` and `lineHeight` in
    // pixels (the workspace passes 13 px monospace, 1.45).
    property var style: null
    property color textColor: OrvexTheme.palette.textPrimary
    property color cursorColor: OrvexTheme.palette.accent
    property var onChanged: null
    // Called with each key press before the input takes it; true when the caller took it.
    // The input claims Tab and Enter ahead of window shortcuts, so they are bound here.
    property var onKeyPressed: null
    // Vertical scroll position of the text, for the caller to keep or restore.
    property alias contentY: flick.contentY
    readonly property alias input: edit
    readonly property bool hasFocus: edit.activeFocus

    function forceInputFocus() { edit.forceActiveFocus() }

    implicitWidth: 480
    implicitHeight: 320

    readonly property var _style: style ? style : OrvexTextStyles.style(13, Font.Normal, 0, 1.45)

    OrvexDocumentLineHeight {
        document: edit.textDocument
        lineHeight: editorField._style.lineHeight || 0
    }

    OrvexTextInputSync {
        input: edit
        controller: editorField.controller
        onEdited: text => {
            if (typeof editorField.onChanged === "function")
                editorField.onChanged(text)
        }
    }

    Rectangle {
        objectName: "orvex-code-editor-ring"
        anchors.fill: parent
        color: "transparent"
        border.width: editorField.hasFocus ? 1 : 0
        border.color: Qt.rgba(OrvexTheme.palette.focusRing.r, OrvexTheme.palette.focusRing.g,
                              OrvexTheme.palette.focusRing.b, 0.46)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.topMargin: 14
        anchors.rightMargin: 18
        anchors.bottomMargin: 18
        contentWidth: width
        contentHeight: edit.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        TextEdit {
            id: edit
            objectName: "code-editor-input"
            width: flick.width
            height: Math.max(flick.height, implicitHeight)
            verticalAlignment: TextEdit.AlignTop
            font: editorField._style.font
            color: editorField.textColor
            selectionColor: OrvexTheme.palette.accentSoft
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            inputMethodHints: Qt.ImhMultiLine | Qt.ImhNoPredictiveText
            selectByMouse: true
            persistentSelection: true
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: event => {
                if (typeof editorField.onKeyPressed === "function")
                    event.accepted = editorField.onKeyPressed(event) === true
            }
            cursorDelegate: OrvexTextCursor {
                input: edit
                color: editorField.cursorColor
            }
            Component.onCompleted: {
                editorField._attached = editorField.controller
                if (editorField.controller)
                    editorField.controller.attachDocument(edit.textDocument)
            }
            onInputMethodComposingChanged: {
                if (editorField.controller)
                    editorField.controller.composing = inputMethodComposing
            }
            onCursorRectangleChanged: {
                if (cursorRectangle.y < flick.contentY)
                    flick.contentY = cursorRectangle.y
                else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                    flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
            }
        }
    }

    // A new controller receives the document; the old one lets it go.
    property OrvexTextEditingController _attached: null
    onControllerChanged: {
        if (_attached && _attached !== controller)
            _attached.attachDocument(null)
        _attached = controller
        if (controller)
            controller.attachDocument(edit.textDocument)
    }
    Component.onDestruction: {
        if (_attached)
            _attached.attachDocument(null)
    }
}
