import QtQuick
import OrvexDeck

// The kit's text cursor: 2 px wide in the accent colour (or `color`), blinking while
// its input has focus.
Rectangle {
    id: cursor

    property Item input: null

    width: 2
    color: OrvexTheme.palette.accent
    visible: input !== null && input.activeFocus && input.selectionStart === input.selectionEnd && blink.shown

    QtObject {
        id: blink
        property bool shown: true
    }
    Timer {
        interval: 530
        repeat: true
        running: cursor.input !== null && cursor.input.activeFocus && !OrvexPageMotion.animationsDisabled
        onTriggered: blink.shown = !blink.shown
        onRunningChanged: blink.shown = true
    }
    Connections {
        target: cursor.input
        function onCursorPositionChanged() { blink.shown = true }
    }
}
