import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// The search box of the catalogues. Its clear button empties the owner's controller,
// reports "" through `onChanged` at once, and plays a 500 ms dissolve: the cleared
// text slides down, blurs and fades over soft glowing streaks while the placeholder
// drops back in from above. Typing during the effect ends it at once. Under reduced
// motion the field simply empties. Focus comes back to the field after a clear.
Item {
    id: search

    property OrvexTextEditingController controller: null
    property string hintText
    property var onChanged: null
    property string inputKey
    property string clearButtonKey
    property string clearEffectKey
    property real borderRadius: 9

    readonly property Item input: textInput
    readonly property bool effectRunning: effect.running
    readonly property string dissolvingText: effect.text
    // Milliseconds since the clear began.
    readonly property real elapsedMs: effect.value * 500
    readonly property real textProgress: effect.running ? OrvexDissolveTiming.textProgress(elapsedMs) : 1
    readonly property real glowStrength: OrvexDissolveTiming.glowStrength(elapsedMs, effect.running)
    readonly property bool isEmpty: textInput.text.length === 0
    readonly property var _textStyle: OrvexTextStyles.style(14, Font.Normal, 0)
    readonly property int _boxMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    function _report(text) {
        if (typeof onChanged === "function")
            onChanged(text)
    }

    function _clear() {
        if (effect.running || textInput.text.length === 0)
            return
        const hadFocus = textInput.activeFocus
        effect.hadFocus = hadFocus
        const cleared = textInput.text
        if (OrvexAccessibility.reduceNonEssentialMotion) {
            _emptyController()
            _report("")
            if (hadFocus)
                textInput.forceActiveFocus()
            return
        }
        effect.text = cleared
        effect.running = true
        _emptyController()
        _report("")
        clearMotion.duration = OrvexPageMotion.duration(500)
        clearMotion.start()
    }

    function _emptyController() {
        if (controller)
            controller.clear()
        else
            textInput.text = ""
    }

    function _cancelClearEffect() {
        clearMotion.stop()
        effect.value = 0
        effect.running = false
        effect.text = ""
    }

    QtObject {
        id: effect
        property real value: 0
        property bool running: false
        property string text: ""
        property bool hadFocus: false
    }

    NumberAnimation {
        id: clearMotion
        target: effect
        property: "value"
        from: 0
        to: 1
        onFinished: {
            effect.running = false
            effect.text = ""
            effect.value = 0
            if (effect.hadFocus)
                textInput.forceActiveFocus()
        }
    }

    OrvexTextInputSync {
        input: textInput
        controller: search.controller
        onEdited: text => {
            if (effect.running && text.length > 0)
                search._cancelClearEffect()
            search._report(text)
        }
    }
    Connections {
        target: search.controller
        function onTextChanged() {
            if (effect.running && search.controller.text.length > 0)
                search._cancelClearEffect()
        }
    }
    // A new controller ends any effect.
    onControllerChanged: _cancelClearEffect()

    implicitWidth: 280
    implicitHeight: 42

    Rectangle {
        id: box
        objectName: "orvex-search-box"
        anchors.fill: parent
        radius: search.borderRadius
        color: OrvexTheme.palette.fill
        border.width: textInput.activeFocus ? 1.4 : 1
        border.color: textInput.activeFocus ? OrvexTheme.palette.accent : OrvexTheme.palette.border
        clip: true
        Behavior on border.color { ColorAnimation { duration: search._boxMs } }

        OrvexSearchStreaks {
            objectName: "orvex-search-streaks"
            anchors.fill: parent
            visible: effect.running && search.glowStrength > 0
            text: effect.text
            font: search._textStyle.font
            color: OrvexTheme.dark ? "white" : "black"
            strength: (OrvexTheme.dark ? 0.85 : 0.42) * search.glowStrength
            textInset: 38
        }

        TextInput {
            id: textInput
            objectName: search.inputKey
            anchors.fill: parent
            leftPadding: 38
            rightPadding: 42
            topPadding: 11
            bottomPadding: 11
            verticalAlignment: TextInput.AlignVCenter
            font: search._textStyle.font
            color: OrvexTheme.palette.textPrimary
            selectionColor: OrvexTheme.palette.accentSoft
            selectedTextColor: OrvexTheme.palette.textPrimary
            selectByMouse: true
            clip: true
            inputMethodHints: Qt.ImhNone
            EnterKey.type: Qt.EnterKeySearch
            cursorDelegate: OrvexTextCursor { input: textInput }
        }

        Text {
            objectName: "orvex-search-icon"
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 17
            text: OrvexIcons.glyph(0xE151)
            color: OrvexTheme.palette.textTertiary
        }

        Text {
            id: placeholder
            objectName: "orvex-search-placeholder"
            readonly property real t: search.textProgress
            visible: search.isEmpty || effect.running
            x: 38
            width: Math.max(0, parent.width - 38 - 42)
            height: parent.height
            y: effect.running ? -(1 - t) * 12 : 0
            verticalAlignment: Text.AlignVCenter
            text: search.hintText
            font: search._textStyle.font
            color: OrvexTheme.palette.textTertiary
            clip: true
            maximumLineCount: 1
            opacity: effect.running ? 0.9 + 0.1 * t : 1
            layer.enabled: effect.running && (1 - t) * 2 > 0.01
            layer.effect: GaussianBlur {
                radius: 6
                samples: 13
                deviation: (1 - placeholder.t) * 2
            }
        }

        Text {
            id: dissolving
            objectName: search.clearEffectKey.length > 0 ? search.clearEffectKey : "orvex-search-dissolving"
            readonly property real t: search.textProgress
            visible: effect.running
            x: 38
            width: Math.max(0, parent.width - 38 - 42)
            height: parent.height
            y: t * 12
            verticalAlignment: Text.AlignVCenter
            text: effect.text
            font: search._textStyle.font
            color: OrvexTheme.palette.textPrimary
            clip: true
            maximumLineCount: 1
            opacity: 1 - t
            layer.enabled: effect.running && t * 2 > 0.01
            layer.effect: GaussianBlur {
                radius: 6
                samples: 13
                deviation: dissolving.t * 2
            }
        }

        OrvexIconButton {
            objectName: search.clearButtonKey.length > 0 ? search.clearButtonKey : "orvex-search-clear"
            visible: !search.isEmpty && !effect.running
            x: parent.width - 5 - width
            y: (parent.height - 30) / 2
            icon: 0xE084
            tooltip: "清除搜索"
            size: 30
            iconSize: 15
            onPressed: visible ? () => search._clear() : null
        }
    }
}
