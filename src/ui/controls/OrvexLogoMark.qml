import QtQuick
import OrvexDeck

// The product logo, painted: a light-orange stroke and, united into one shape, two
// accent-orange strokes, all placed by fractions of a box `size` wide and 0.64 × size
// high so that the mark scales with its size. It does not animate.
Item {
    id: mark

    property real size: 24

    // Corner points as [x, y] fractions of the box.
    readonly property var lightStroke: [[0.00, 1.00], [0.19, 1.00], [0.47, 0.00], [0.28, 0.00]]
    readonly property var accentStrokes: [
        [[0.31, 1.00], [0.50, 1.00], [0.78, 0.00], [0.59, 0.00]],
        [[0.31, 1.00], [1.00, 1.00], [0.94, 0.78], [0.37, 0.78]],
    ]

    width: size
    height: 0.64 * size
    implicitWidth: width
    implicitHeight: height

    Canvas {
        id: canvas
        objectName: "orvex-logo-canvas"
        anchors.fill: parent
        antialiasing: true

        function polygon(ctx, points) {
            ctx.moveTo(points[0][0] * width, points[0][1] * height)
            for (let i = 1; i < points.length; ++i)
                ctx.lineTo(points[i][0] * width, points[i][1] * height)
            ctx.closePath()
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#FFC27A"
            ctx.beginPath()
            polygon(ctx, mark.lightStroke)
            ctx.fill()
            // One path, filled once: the two strokes are one shape where they overlap.
            ctx.fillStyle = "#F89232"
            ctx.beginPath()
            for (const stroke of mark.accentStrokes)
                polygon(ctx, stroke)
            ctx.fill()
        }
    }
}
