import QtQuick
import OrvexDeck

// Dims the panel around the firmware card that waits for the user's answer: black at
// 0.34 with a rounded hole 6 px around the card, fading in and out over 260 ms. While
// shown it follows the card every frame and redraws only when the card moved; until a
// card is found everything is dimmed, and a card that disappears leaves the hole where
// it was.
Item {
    id: spotlight

    property bool active: false
    // Gives the card's rectangle in this item's coordinates, or null.
    property var cardRect: null
    property var hole: null

    objectName: "agent-flash-spotlight"
    enabled: false
    visible: opacity > 0
    opacity: active ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: OrvexPageMotion.duration(260); easing.type: Easing.OutCubic } }

    FrameAnimation {
        running: spotlight.active || spotlight.opacity > 0
        onTriggered: {
            const found = spotlight.cardRect ? spotlight.cardRect() : null
            if (!found)
                return
            if (spotlight.hole && spotlight.hole.x === found.x && spotlight.hole.y === found.y
                    && spotlight.hole.width === found.width && spotlight.hole.height === found.height)
                return
            spotlight.hole = found
            scrim.requestPaint()
        }
    }

    Canvas {
        id: scrim
        objectName: "agent-flash-spotlight-scrim"
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = Qt.rgba(0, 0, 0, 0.34)
            ctx.beginPath()
            ctx.rect(0, 0, width, height)
            const h = spotlight.hole
            if (h) {
                const x = h.x - 6, y = h.y - 6, w = h.width + 12, hh = h.height + 12, r = 14
                // The hole runs the other way round, so the even-odd rule leaves it clear.
                ctx.moveTo(x + r, y)
                ctx.arcTo(x, y, x, y + r, r)
                ctx.lineTo(x, y + hh - r)
                ctx.arcTo(x, y + hh, x + r, y + hh, r)
                ctx.lineTo(x + w - r, y + hh)
                ctx.arcTo(x + w, y + hh, x + w, y + hh - r, r)
                ctx.lineTo(x + w, y + r)
                ctx.arcTo(x + w, y, x + w - r, y, r)
                ctx.closePath()
            }
            ctx.fillRule = Qt.OddEvenFill
            ctx.fill()
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
    }
}
