import QtQuick
import OrvexDeck

// The remote-control modes "鼠标控制", "键盘控制", "手柄控制": three 108 by 34 segments on a
// rounded track, a raised highlight sliding under the chosen one.
Rectangle {
    id: tabs

    property int mode: 0
    property var onChanged: null

    readonly property var labels: ["鼠标控制", "键盘控制", "手柄控制"]
    readonly property var keys: ["mouse", "keyboard", "gamepad"]

    objectName: "dovrel-remote-modes"
    width: 324 + 8
    height: 34 + 8
    radius: 12
    color: OrvexTheme.palette.segmentTrack

    Rectangle {
        objectName: "dovrel-remote-mode-highlight"
        x: 4 + tabs.mode * 108
        y: 4
        width: 108
        height: 34
        radius: 9
        color: OrvexTheme.palette.segmentThumb
        border.width: OrvexTheme.dark ? 0 : 1
        border.color: OrvexTheme.palette.border
        Behavior on x {
            NumberAnimation {
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(250)
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
            }
        }
    }

    Repeater {
        model: 3
        delegate: WorkbenchHoverable {
            id: tab
            required property int index
            readonly property bool chosen: tabs.mode === index

            objectName: "dovrel-remote-mode-" + tabs.keys[index]
            x: 4 + index * 108
            y: 4
            width: 108
            height: 34
            pressedScale: 0.98
            semanticLabel: tabs.labels[index]
            onTap: () => { if (typeof tabs.onChanged === "function") tabs.onChanged(tab.index) }

            Text {
                Accessible.ignored: true
                anchors.centerIn: parent
                text: tabs.labels[tab.index]
                font.pixelSize: 13
                font.weight: tab.chosen ? Font.DemiBold : Font.Medium
                color: tab.chosen || tab.hovered ? OrvexTheme.palette.textPrimary : OrvexTheme.palette.textSecondary
                Behavior on color {
                    ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180) }
                }
            }
        }
    }
}
