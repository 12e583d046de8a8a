import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// The animated success check: a filled circle whose tick draws itself while the whole
// mark rises, turns upright and sharpens (460 ms, once; at its end at once when
// animations are off).
Item {
    id: check

    property real size: 56
    property real progress: 0

    // The ease-out curve cubic(0.22, 1.0, 0.36, 1.0), solved for its x.
    function ease(t) {
        if (t <= 0)
            return 0
        if (t >= 1)
            return 1
        let lo = 0, hi = 1, u = t
        for (let i = 0; i < 24; ++i) {
            u = (lo + hi) / 2
            const x = 3 * (1 - u) * (1 - u) * u * 0.22 + 3 * (1 - u) * u * u * 0.36 + u * u * u
            if (x < t)
                lo = u
            else
                hi = u
        }
        return 3 * (1 - u) * (1 - u) * u + 3 * (1 - u) * u * u + u * u * u
    }

    readonly property real _u: 580 * progress
    readonly property real entrance: ease(Math.max(0, Math.min(1, _u / 500)))
    readonly property real stroke: ease(Math.max(0, Math.min(1, (_u - 80) / 500)))

    SetupPalette { id: tone }

    objectName: "jetson-success-check"
    width: size
    height: size

    NumberAnimation on progress {
        id: run
        running: false
        from: 0
        to: 1
        duration: 460
    }
    Component.onCompleted: {
        if (OrvexPageMotion.animationsDisabled)
            progress = 1
        else
            run.start()
    }

    Canvas {
        id: mark
        width: check.size
        height: check.size
        opacity: check.entrance
        transform: [
            Rotation {
                origin.x: check.size / 2
                origin.y: check.size / 2
                angle: (1 - check.entrance) * 80
            },
            Translate { y: (1 - check.entrance) * 40 }
        ]
        layer.enabled: (1 - check.entrance) * 10 > 0.4
        layer.effect: GaussianBlur {
            radius: 30
            samples: 61
            deviation: (1 - check.entrance) * 10
            transparentBorder: true
        }
        readonly property real drawn: check.stroke
        readonly property color circleColor: tone.success
        readonly property color tickColor: tone.onAccent
        onDrawnChanged: requestPaint()
        onCircleColorChanged: requestPaint()
        onPaint: {
            const w = width
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = circleColor
            ctx.beginPath()
            ctx.arc(w / 2, w / 2, w / 2, 0, Math.PI * 2)
            ctx.fill()
            const points = [[0.28 * w, 0.52 * w], [0.44 * w, 0.67 * w], [0.73 * w, 0.36 * w]]
            const first = Math.hypot(points[1][0] - points[0][0], points[1][1] - points[0][1])
            const second = Math.hypot(points[2][0] - points[1][0], points[2][1] - points[1][1])
            let left = drawn * (first + second)
            if (left <= 0)
                return
            ctx.strokeStyle = tickColor
            ctx.lineWidth = 0.11 * w
            ctx.lineCap = "round"
            ctx.lineJoin = "round"
            ctx.beginPath()
            ctx.moveTo(points[0][0], points[0][1])
            const a = Math.min(1, left / first)
            ctx.lineTo(points[0][0] + (points[1][0] - points[0][0]) * a, points[0][1] + (points[1][1] - points[0][1]) * a)
            left -= first
            if (left > 0) {
                const b = Math.min(1, left / second)
                ctx.lineTo(points[1][0] + (points[2][0] - points[1][0]) * b, points[1][1] + (points[2][1] - points[1][1]) * b)
            }
            ctx.stroke()
        }
    }
}
