import QtQuick
import OrvexDeck

// The switch of either look: the iOS switch (51 by 31, white knob on the brand colour
// when on) or the Material switch (52 by 32, the knob growing when on). `onToggle` is
// called with the new state; null disables it.
OrvexTapTarget {
    id: control

    property bool isIOS: false
    property bool checked: false
    property var onToggle: null

    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(160)

    implicitWidth: isIOS ? 51 : 52
    implicitHeight: isIOS ? 31 : 32
    borderRadius: height / 2
    pressedScale: 1
    onTap: typeof onToggle === "function" ? () => control.onToggle(!control.checked) : null
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked

    Rectangle {
        id: track
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked
            ? (control.isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.primary)
            : (control.isIOS ? MobileTheme.ios.systemFill : MobileTheme.material.scheme.surfaceVariant)
        border.width: control.isIOS || control.checked ? 0 : 2
        border.color: MobileTheme.material.scheme.outline
        Behavior on color { ColorAnimation { duration: control.motionMs } }

        Rectangle {
            readonly property real size: control.isIOS ? 27 : (control.checked ? 24 : 16)
            width: size
            height: size
            radius: size / 2
            y: (track.height - size) / 2
            x: control.checked ? track.width - size - (track.height - size) / 2 : (track.height - size) / 2
            color: control.isIOS ? "white"
                 : control.checked ? MobileTheme.material.scheme.onPrimary : MobileTheme.material.scheme.outline
            Behavior on x { NumberAnimation { duration: control.motionMs; easing.type: Easing.OutCubic } }
        }
    }
}
