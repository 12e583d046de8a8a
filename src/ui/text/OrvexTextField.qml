import QtQuick
import OrvexDeck

// The labelled text field of forms and dialogs. The text lives in the owner's
// `controller`; edits are reported through `onChanged(text)` and the action key (Enter
// in a single-line field) through `onSubmitted(text)`. Focus only restyles the box.
// `prefix` and `suffix` are components shown inside the box around the text.
Item {
    id: field

    property OrvexTextEditingController controller: null
    property string label
    property string hintText
    property bool autofocus: false
    property bool obscureText: false
    property bool enableSuggestions: true
    property bool autocorrect: true
    // Qt.ImhXxx input-method hints, or null: text for one line, multi-line otherwise.
    property var keyboardType: null
    // An EnterKey type (Qt.EnterKeyDone, Qt.EnterKeySearch, …), or null for the platform's.
    property var textInputAction: null
    property var inputFormatters: null
    property var minLines: null
    // null: unbounded.
    property var maxLines: 1
    property bool expands: false
    // Called for a pointer press outside the field; focus then stays where it is.
    property var onTapOutside: null
    property var onChanged: null
    property var onSubmitted: null
    property Component prefix: null
    property Component suffix: null
    property int textAlign: Text.AlignLeft
    // OrvexTextStyle values, or null for 13.5 px textPrimary and 13 px textTertiary.
    property var style: null
    property var hintStyle: null
    // { left, top, right, bottom }, or null for the defaults below.
    property var contentPadding: null
    property var minHeight: null
    // null: no limit.
    property var maxLength: null
    // The objectName of the inner editable text, for automation.
    property string inputKey
    // Text.AlignTop / AlignVCenter / AlignBottom, or null.
    property var textAlignVertical: null
    property var fillColor: null
    property var borderColor: null
    property var focusedBorderColor: null
    property real borderRadius: 7

    readonly property bool singleLine: !expands && maxLines === 1
    readonly property int appliedMaxLines: expands || maxLines === null || maxLines === undefined ? -1 : maxLines
    readonly property int appliedMinLines: expands || minLines === null || minLines === undefined ? 1 : minLines
    readonly property int effectiveInputHints: {
        let hints = keyboardType !== null && keyboardType !== undefined ? keyboardType
                  : appliedMaxLines === 1 ? Qt.ImhNone : Qt.ImhMultiLine
        if (!enableSuggestions || !autocorrect || obscureText)
            hints |= Qt.ImhNoPredictiveText
        if (obscureText)
            hints |= Qt.ImhSensitiveData | Qt.ImhHiddenText
        return hints
    }
    readonly property var padding: {
        if (contentPadding)
            return contentPadding
        const horizontal = prefix ? 0 : 11
        const vertical = maxLines === 1 ? 10 : 9
        return { left: horizontal, top: vertical, right: horizontal, bottom: vertical }
    }
    // The editable text item (a TextInput, or a TextEdit for several lines).
    readonly property Item input: inputLoader.item ? inputLoader.item.editor : null
    readonly property bool hasFocus: input ? input.activeFocus : false
    readonly property var _textStyle: style ? style : OrvexTextStyles.style(13.5, Font.Normal)
    readonly property color _textColor: style && style.color !== undefined && style.color.a > 0
        ? style.color : OrvexTheme.palette.textPrimary
    readonly property var _hintStyle: hintStyle ? hintStyle : OrvexTextStyles.style(13, Font.Normal)
    readonly property color _hintColor: hintStyle && hintStyle.color !== undefined && hintStyle.color.a > 0
        ? hintStyle.color : OrvexTheme.palette.textTertiary
    readonly property real _lineHeight: _textStyle.lineHeight > 0 ? _textStyle.lineHeight
        : Math.ceil(_textStyle.font.pixelSize * 1.25)
    readonly property int _boxMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    function forceInputFocus() {
        if (input)
            input.forceActiveFocus()
    }

    implicitWidth: 240
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false
    Component.onCompleted: {
        if (autofocus && enabled)
            Qt.callLater(forceInputFocus)
    }

    OrvexTextInputSync {
        id: sync
        input: field.input
        controller: field.controller
        formatters: field.inputFormatters
        maxLength: field.maxLength === null || field.maxLength === undefined ? -1 : field.maxLength
        onEdited: text => {
            if (typeof field.onChanged === "function")
                field.onChanged(text)
        }
    }

    OrvexOutsidePressWatcher {
        item: field
        active: typeof field.onTapOutside === "function" && field.hasFocus
        onPressedOutside: field.onTapOutside()
    }

    Column {
        id: column
        width: parent.width
        spacing: 6

        Text {
            objectName: "orvex-text-field-label"
            visible: field.label.length > 0
            width: parent.width
            text: field.label
            font: OrvexTextStyles.style(12, Font.Medium).font
            color: field.enabled ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textTertiary
            elide: Text.ElideRight
        }
        Rectangle {
            id: box
            objectName: "orvex-text-field-box"
            width: parent.width
            height: field.expands && field.height > 0
                ? Math.max(0, field.height - (field.label.length > 0 ? column.spacing + column.children[0].height : 0))
                : Math.max(field.minHeight !== null && field.minHeight !== undefined ? field.minHeight : 0,
                           row.implicitHeight)
            radius: field.borderRadius
            color: field.fillColor ? field.fillColor : OrvexTheme.palette.fill
            border.width: field.hasFocus ? 1.4 : 1
            border.color: field.hasFocus
                ? (field.focusedBorderColor ? field.focusedBorderColor : OrvexTheme.palette.accent)
                : (field.borderColor ? field.borderColor : OrvexTheme.palette.border)
            Behavior on color { ColorAnimation { duration: field._boxMs } }
            Behavior on border.color { ColorAnimation { duration: field._boxMs } }

            Row {
                id: row
                width: parent.width
                readonly property bool centred: field.maxLines === 1

                Item {
                    width: field.prefix ? 10 : 0
                    height: 1
                }
                Loader {
                    id: prefixLoader
                    objectName: "orvex-text-field-prefix"
                    sourceComponent: field.prefix
                    active: field.prefix !== null
                    y: row.centred ? (row.height - height) / 2 : field.padding.top
                }
                Item {
                    width: field.prefix ? 7 : 0
                    height: 1
                }
                Item {
                    id: inputArea
                    readonly property real sideWidth: (field.prefix ? 17 + prefixLoader.width : 0)
                        + (field.suffix ? 10 + suffixLoader.width : 0)
                    width: Math.max(0, row.width - sideWidth)
                    implicitHeight: inputLoader.height + field.padding.top + field.padding.bottom
                    height: field.expands ? box.height : implicitHeight

                    Loader {
                        id: inputLoader
                        x: field.padding.left
                        y: field.padding.top
                        width: Math.max(0, inputArea.width - field.padding.left - field.padding.right)
                        height: field.expands ? Math.max(0, inputArea.height - field.padding.top - field.padding.bottom)
                                              : (item ? item.shownHeight : 0)
                        sourceComponent: field.singleLine ? singleLineInput : multiLineInput
                    }
                    Text {
                        objectName: "orvex-text-field-hint"
                        visible: field.hintText.length > 0 && field.input !== null && field.input.text.length === 0
                                 && field.input.preeditText.length === 0
                        x: inputLoader.x
                        y: inputLoader.y
                        width: inputLoader.width
                        height: field.singleLine ? inputLoader.height : implicitHeight
                        verticalAlignment: field.singleLine ? Text.AlignVCenter : Text.AlignTop
                        horizontalAlignment: field.textAlign
                        text: field.hintText
                        font: field._hintStyle.font
                        color: field._hintColor
                        elide: Text.ElideRight
                    }
                }
                Item {
                    width: field.suffix ? 6 : 0
                    height: 1
                }
                Loader {
                    id: suffixLoader
                    objectName: "orvex-text-field-suffix"
                    sourceComponent: field.suffix
                    active: field.suffix !== null
                    y: row.centred ? (row.height - height) / 2 : field.padding.top
                }
                Item {
                    width: field.suffix ? 4 : 0
                    height: 1
                }
            }
        }
    }

    Component {
        id: singleLineInput
        TextInput {
            id: single
            objectName: field.inputKey
            readonly property Item editor: single
            readonly property real shownHeight: Math.max(implicitHeight, field._lineHeight)
            enabled: field.enabled
            activeFocusOnTab: field.enabled
            font: field._textStyle.font
            color: field._textColor
            selectionColor: OrvexTheme.palette.accentSoft
            selectedTextColor: field._textColor
            horizontalAlignment: field.textAlign
            verticalAlignment: field.textAlignVertical !== null && field.textAlignVertical !== undefined
                ? field.textAlignVertical : TextInput.AlignVCenter
            echoMode: field.obscureText ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            passwordMaskDelay: 0
            inputMethodHints: field.effectiveInputHints
            selectByMouse: true
            clip: true
            cursorDelegate: OrvexTextCursor { input: parent }
            EnterKey.type: field.textInputAction !== null && field.textInputAction !== undefined
                ? field.textInputAction : Qt.EnterKeyDefault
            onAccepted: {
                if (typeof field.onSubmitted === "function")
                    field.onSubmitted(text)
            }
        }
    }
    Component {
        id: multiLineInput
        Flickable {
            id: flick
            readonly property Item editor: edit
            readonly property real shownHeight: {
                const lines = Math.max(field.appliedMinLines, edit.lineCount)
                const shownLines = field.appliedMaxLines > 0 ? Math.min(lines, field.appliedMaxLines) : lines
                const perLine = edit.lineCount > 0 ? edit.implicitHeight / edit.lineCount : field._lineHeight
                return perLine * shownLines
            }
            contentWidth: width
            contentHeight: edit.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            TextEdit {
                id: edit
                objectName: field.inputKey
                width: flick.width
                enabled: field.enabled
                activeFocusOnTab: field.enabled
                font: field._textStyle.font
                color: field._textColor
                selectionColor: OrvexTheme.palette.accentSoft
                selectedTextColor: field._textColor
                horizontalAlignment: field.textAlign
                wrapMode: TextEdit.Wrap
                inputMethodHints: field.effectiveInputHints
                selectByMouse: true
                cursorDelegate: OrvexTextCursor { input: parent }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < flick.contentY)
                        flick.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                }
            }
        }
    }
}
