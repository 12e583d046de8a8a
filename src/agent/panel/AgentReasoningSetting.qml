import QtQuick
import OrvexDeck

// The reasoning chip: the effort bars and the shown level; a tap opens the popover with
// the track above (or below) it.
OrvexTapTarget {
    id: chip

    property AgentComposerController controller: null

    readonly property bool _enabled: controller !== null && !controller.running
    readonly property string _label: controller ? controller.reasoningLabel : ""
    readonly property color _color: _enabled ? OrvexTheme.palette.textSecondary
        : Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g, OrvexTheme.palette.textTertiary.b, 0.5)
    property bool open: false

    objectName: "agent-reasoning-menu"
    height: 28
    width: Math.min(84, row.implicitWidth + 18)
    borderRadius: 14
    pressedScale: 0.98
    drawsFocusRing: false
    selected: open
    semanticLabel: "选择思考强度，当前 " + _label
    onTap: _enabled ? () => chip.showPicker() : null

    function showPicker() {
        if (!_enabled || width <= 0 || !controller || controller.reasoningEfforts.length === 0)
            return
        const anchor = mapToItem(null, 0, 0, width, height)
        const win = chip.Window.window
        chip.open = true
        controller.popoverChanged(true)
        const place = controller.reasoningPopoverRect(anchor, win ? win.width : 0, win ? win.height : 0)
        const route = OrvexModalHost.showOrvexDialog(popover, {
            barrierColor: "transparent",
            properties: { controller: chip.controller, placement: place }
        })
        route.whenFinished(() => {
            if (chip.controller)
                chip.controller.popoverChanged(false)
            chip.open = false
        })
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        readonly property color hover: OrvexTheme.palette.fillStrong
        color: chip.open || chip.hovered ? hover : Qt.rgba(hover.r, hover.g, hover.b, 0)
        Behavior on color {
            ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140) }
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AgentEffortBars {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            color: chip._color
            level: chip.controller ? chip.controller.effortLevel : 1
        }
        Text {
            objectName: "agent-reasoning-label"
            anchors.verticalCenter: parent.verticalCenter
            text: chip._label
            elide: Text.ElideRight
            font: OrvexTextStyles.style(12, Font.DemiBold).font
            color: chip._color
        }
    }

    OrvexToolTip {
        shown: chip.hovered
        text: "选择思考强度"
    }

    Component {
        id: popover
        AgentReasoningPopover {}
    }
}
