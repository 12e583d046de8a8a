import QtQuick
import OrvexDeck

// One toast: slides down from above its place, fades and grows in (160 ms), stays for
// its duration counted from creation, then leaves the same way backwards (140 ms). With
// animations disabled it appears and goes without motion. It takes no pointer input.
Item {
    id: toast

    property string message
    property int tone: OrvexToastTone.Neutral
    property int duration: 2600

    // Read once: a toast keeps the motion setting it was created with.
    readonly property bool reduced: reducedAtStart
    property bool reducedAtStart: false
    property real progress: 0
    property bool closing: false

    readonly property var look: {
        const p = OrvexTheme.palette
        switch (tone) {
        case OrvexToastTone.Success: return { colour: p.success, glyph: 0xE226 }
        case OrvexToastTone.Warning: return { colour: p.warning, glyph: 0xE193 }
        case OrvexToastTone.Error: return { colour: p.danger, glyph: 0xE077 }
        }
        return { colour: p.textPrimary, glyph: 0xE0F9 }
    }

    objectName: "orvex-toast"
    anchors.fill: parent
    enabled: false

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    Component.onCompleted: {
        reducedAtStart = OrvexPageMotion.animationsDisabled
        if (reduced)
            progress = 1
        else
            entry.start()
        lifetime.start()
    }

    function close() {
        if (closing)
            return
        closing = true
        if (reduced)
            OrvexToasts.dismiss(toast)
        else
            exit.start()
    }

    NumberAnimation {
        id: entry
        target: toast
        property: "progress"
        from: 0
        to: 1
        duration: 160
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: exit
        target: toast
        property: "progress"
        to: 0
        duration: 140
        // The entry's curve played backwards.
        easing.type: Easing.InCubic
        onFinished: OrvexToasts.dismiss(toast)
    }
    Timer {
        id: lifetime
        interval: toast.duration
        onTriggered: toast.close()
    }

    OrvexBoxShadow {
        x: card.x
        y: card.y + 5
        width: card.width
        height: card.height
        opacity: card.opacity
        scale: card.scale
        boxRadius: 9
        blurRadius: 16
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    Rectangle {
        id: card
        objectName: "orvex-toast-card"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10 - (1 - toast.progress) * 1.15 * height
        // As wide as its content, at most 430 and 16 from either window edge. The message
        // is measured on one line apart from the label: the wrapped, elided label's own
        // implicit width follows the width this sets.
        width: Math.max(0, Math.min(430, toast.width - 32, 13 + glyph.implicitWidth + 8 + Math.ceil(messageWidth.advanceWidth) + 13))
        height: Math.max(glyph.implicitHeight, label.height) + 18
        opacity: toast.progress
        scale: 0.97 + 0.03 * toast.progress
        radius: 9
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: toast.tone === OrvexToastTone.Neutral
                      ? OrvexTheme.palette.border
                      : Qt.rgba(toast.look.colour.r, toast.look.colour.g, toast.look.colour.b, 0.34)

        Text {
            id: glyph
            x: 13
            y: 9
            font.family: OrvexIcons.family
            font.pixelSize: 16
            text: OrvexIcons.glyph(toast.look.glyph)
            color: toast.look.colour
        }
        TextMetrics {
            id: messageWidth
            font: label.font
            text: toast.message
        }
        Text {
            id: label
            objectName: "orvex-toast-message"
            readonly property var textStyle: OrvexTextStyles.style(12.5, Font.Medium, 0, 1.3)
            x: glyph.x + glyph.implicitWidth + 8
            y: 9
            width: Math.max(0, card.width - x - 13)
            text: toast.message
            font: textStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: textStyle.lineHeight
            color: OrvexTheme.palette.textPrimary
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
