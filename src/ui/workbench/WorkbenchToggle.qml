import QtQuick
import Qt5Compat.GraphicalEffects
import OrvexDeck

// The on/off switch of the workbench pages. It never changes `value` itself: a tap or
// Enter/Space calls onChanged(!value); no onChanged disables it (dimmed track) while it
// still reports its state to accessibility tools.
OrvexTapTarget {
    id: toggle

    property bool value: false
    property var onChanged: null

    readonly property bool active: typeof onChanged === "function"
    readonly property color trackColor: {
        const p = OrvexTheme.palette
        if (value)
            return Qt.rgba(p.accent.r, p.accent.g, p.accent.b, active ? 1.0 : 0.4)
        return Qt.rgba(p.textTertiary.r, p.textTertiary.g, p.textTertiary.b, active ? 0.3 : 0.15)
    }
    readonly property int _motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    onTap: active ? () => toggle.onChanged(!toggle.value) : null
    semanticLabel: value ? "开关，已开启" : "开关，已关闭"
    selected: value
    borderRadius: 12
    pressedScale: 0.98
    implicitWidth: 40
    implicitHeight: 24

    Accessible.role: Accessible.Button
    Accessible.checkable: true
    Accessible.checked: value

    Rectangle {
        id: track
        objectName: "workbench-toggle-track"
        width: 40
        height: 24
        radius: 12
        color: toggle.trackColor
        Behavior on color { ColorAnimation { duration: toggle._motionMs; easing.type: Easing.OutQuad } }

        Rectangle {
            id: knob
            objectName: "workbench-toggle-knob"
            x: toggle.value ? track.width - 3 - width : 3
            y: 3
            width: 18
            height: 18
            radius: 9
            color: "white"
            layer.enabled: true
            layer.effect: DropShadow {
                verticalOffset: 1
                radius: 2
                samples: 5
                color: OrvexTheme.palette.shadow
                transparentBorder: true
            }
            Behavior on x { NumberAnimation { duration: toggle._motionMs; easing.type: Easing.OutQuad } }
        }
    }
}
