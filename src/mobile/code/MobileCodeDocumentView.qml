import QtQuick
import OrvexDeck

// The active document: a plain editor for text (with the conflict notice above it while
// the device's copy changed under unsaved edits), or a card for every other kind with
// "保存到本机" when it holds bytes.
Item {
    id: view

    property bool isIOS: false
    property MobileCodePanelController controller: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: view.isIOS }
    readonly property string kind: controller ? controller.activeKind : ""
    readonly property Item input: edit

    objectName: "mobile-code-document"

    function focusEditor() { edit.forceActiveFocus() }

    Connections {
        target: view.controller
        function onEditorFocusRequested() { view.focusEditor() }
    }

    Item {
        anchors.fill: parent
        visible: view.kind === "text"

        MobileCodeConflictNotice {
            id: conflict
            z: 1
            width: parent.width
            visible: view.controller ? view.controller.externalChange : false
            isIOS: view.isIOS
            onKeep: () => view.controller.keepLocalChanges()
            onReload: () => view.controller.reloadFromDevice()
        }

        Rectangle {
            width: parent.width
            anchors.top: conflict.visible ? conflict.bottom : parent.top
            anchors.topMargin: conflict.visible ? 8 : 0
            anchors.bottom: parent.bottom
            radius: 16
            color: view.colors.editorBackground
            clip: true

            MobileCodeEditorSync {
                id: sync
                input: edit
                editorState: view.controller ? view.controller.editorState : null
            }
            Flickable {
                id: flick
                anchors.fill: parent
                anchors.margins: 14
                contentWidth: width
                contentHeight: edit.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TextEdit {
                    id: edit
                    objectName: "mobile-code-editor"
                    width: flick.width
                    height: Math.max(flick.height, implicitHeight)
                    verticalAlignment: TextEdit.AlignTop
                    // Menlo where it exists, else the system's monospace face.
                    font: OrvexTextStyles.monospace(13, 1.45).font
                    color: view.colors.label
                    selectionColor: Qt.rgba(view.colors.accent.r, view.colors.accent.g, view.colors.accent.b, 0.3)
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    inputMethodHints: Qt.ImhMultiLine | Qt.ImhNoPredictiveText
                    selectByMouse: true
                    persistentSelection: true
                    // The text and caret given before the input was complete did not take.
                    Component.onCompleted: sync.pull()
                    cursorDelegate: OrvexTextCursor {
                        input: edit
                        color: view.colors.accent
                    }
                    onInputMethodComposingChanged: {
                        if (view.controller)
                            view.controller.editorState.editorController.composing = inputMethodComposing
                    }
                    onCursorRectangleChanged: {
                        if (cursorRectangle.y < flick.contentY)
                            flick.contentY = cursorRectangle.y
                        else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                            flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                    }
                }
                OrvexDocumentLineHeight {
                    document: edit.textDocument
                    lineHeight: 13 * 1.45
                }
            }
        }
    }

    MobileGlassSurface {
        anchors.fill: parent
        visible: view.kind.length > 0 && view.kind !== "text"
        radius: 16
        implicitHeight: 0
        Column {
            anchors.centerIn: parent
            width: parent.width - 40
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 44
                // image for pictures, file-type for PDF, file-text for office, file otherwise
                text: OrvexIcons.glyph(view.kind === "rasterImage" || view.kind === "svgImage" ? 0xE0F6
                                       : view.kind === "pdf" ? (view.isIOS ? 0xE329 : 0xE0CC)
                                       : view.kind === "office" ? 0xE0CC : 0xE0C0)
                color: view.colors.secondary
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "mobile-code-preview-message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.controller ? view.controller.activeMessage : ""
                font: OrvexTextStyles.style(14, Font.Normal, 0, 1.4).font
                color: view.colors.label
            }
            Item { width: 1; height: 14; visible: save.visible }
            MobileFilledButton {
                id: save
                objectName: "mobile-code-save-preview"
                visible: view.controller ? view.controller.activeHasBytes : false
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 220)
                isIOS: view.isIOS
                label: "保存到本机"
                onPressed: view.controller && !view.controller.busy ? () => view.controller.downloadPreview() : null
            }
        }
    }
}
