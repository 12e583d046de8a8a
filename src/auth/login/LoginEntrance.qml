import QtQuick
import OrvexDeck

// A block of the sign-in screen that appears after its delay: it fades in, slides from
// an offset of (offset / 100) of its own height and, with a start scale, grows to full
// size, over 420 ms. With animations off the delay still passes, then the block simply
// appears.
Item {
    id: entrance

    property int delay: 0
    // Percent of the block's height; positive starts below, negative above.
    property real offset: 12
    // null: no scaling.
    property var startScale: null
    default property alias content: holder.data

    property real progress: 0
    readonly property bool shown: progress >= 1
    readonly property int _motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(420)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: entrance.width
        height: entrance.height
        opacity: entrance.progress <= 0 ? 0 : 1 - Math.pow(1 - entrance.progress, 2)
        visible: entrance.progress > 0
        transform: [
            Translate {
                y: (1 - (1 - Math.pow(1 - entrance.progress, 3))) * entrance.height * entrance.offset / 100
            },
            Scale {
                readonly property real s: entrance.startScale === null || entrance.startScale === undefined ? 1
                    : entrance.startScale + (1 - entrance.startScale) * (1 - Math.pow(1 - entrance.progress, 3))
                origin.x: entrance.width / 2
                origin.y: entrance.height / 2
                xScale: s
                yScale: s
            }
        ]
    }

    Timer {
        interval: Math.max(1, entrance.delay)
        running: true
        onTriggered: {
            if (entrance._motionMs <= 0) {
                entrance.progress = 1
                return
            }
            rise.duration = entrance._motionMs
            rise.start()
        }
    }
    NumberAnimation {
        id: rise
        target: entrance
        property: "progress"
        from: 0
        to: 1
    }
}
