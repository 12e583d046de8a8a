import QtQuick
import OrvexDeck

// Shown while the stored login is being checked: a black page with a centred spinner.
Rectangle {
    color: "black"

    Item {
        id: spinner
        objectName: "bootstrapSpinner"
        anchors.centerIn: parent
        width: 28
        height: 28

        Canvas {
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.lineWidth = 2.6;
                ctx.lineCap = "round";
                ctx.strokeStyle = OrvexTheme.colors.accent;
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, (width - 2.6) / 2, 0, Math.PI * 1.5);
                ctx.stroke();
            }
        }
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: OrvexPageMotion.duration(900) > 0
        }
    }
}
