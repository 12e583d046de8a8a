import QtQuick
import OrvexDeck

// The square button of the phone headers: a 44-point hit area whose rounded background
// darkens and whose icon shrinks while pressed. Without `onPressed` it is disabled: the
// icon is faded and nothing reacts to a touch.
Item {
    id: action

    property bool isIOS: false
    property int icon: 0
    property var onPressed: null
    // Tooltip and accessibility label.
    property string label: ""

    readonly property bool interactive: typeof onPressed === "function"
    // The one state value: held down right now.
    property bool isPressed: false

    readonly property color _foreground: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface

    implicitWidth: 44
    implicitHeight: 44
    enabled: interactive

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (action.interactive) action.onPressed()

    onInteractiveChanged: if (!interactive) isPressed = false

    Rectangle {
        objectName: "mobile-header-action-highlight"
        anchors.fill: parent
        radius: 14
        color: action.isPressed ? Qt.rgba(MobileTheme.material.scheme.onSurface.r, MobileTheme.material.scheme.onSurface.g,
                                          MobileTheme.material.scheme.onSurface.b, 0.10)
                                : "transparent"
        Behavior on color {
            ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140) }
        }
    }
    Text {
        objectName: "mobile-header-action-icon"
        anchors.centerIn: parent
        font.family: OrvexIcons.family
        font.pixelSize: action.isIOS ? 21 : 22
        text: action.icon > 0 ? OrvexIcons.glyph(action.icon) : ""
        color: action._foreground
        opacity: action.interactive ? 1 : 0.38
        scale: action.isPressed ? 0.92 : 1
        Behavior on scale {
            NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90) }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: action.interactive
        onPressed: action.isPressed = true
        onCanceled: action.isPressed = false
        onReleased: mouse => {
            const completed = action.isPressed && contains(Qt.point(mouse.x, mouse.y))
            action.isPressed = false
            if (completed && action.interactive)
                action.onPressed()
        }
    }
    OrvexToolTip {
        shown: area.containsMouse && action.label.length > 0
        text: action.label
    }
}
