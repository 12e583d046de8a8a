import QtQuick
import QtQuick.Controls
import OrvexDeck

// A tooltip styled and timed by the theme. Its owner sets `shown` (its control hovered);
// the tip opens once that has held for the theme's wait.
//
// The wait is timed here, not by ToolTip's own delay: that one still fires after a tap
// has taken the control's page out of the window (a page waits there for its deletion),
// and the tip then tries to open with no window to open in. A timer of the tip's own
// stops with its page, and the tip opens only inside a window.
ToolTip {
    id: tip

    readonly property var look: OrvexTheme.data.tooltip
    property bool shown: false
    property bool _waited: false
    readonly property bool _inWindow: tip.parent !== null && tip.parent.Window.window !== null

    delay: 0
    visible: shown && _waited && _inWindow
    onShownChanged: if (!shown) _waited = false

    Timer {
        interval: tip.look.waitDuration
        running: tip.shown && !tip._waited
        onTriggered: tip._waited = true
    }

    leftPadding: look.horizontalPadding
    rightPadding: look.horizontalPadding
    topPadding: look.verticalPadding
    bottomPadding: look.verticalPadding
    background: Rectangle {
        color: tip.look.background
        border.color: tip.look.borderColor
        border.width: tip.look.borderWidth
        radius: tip.look.radius
    }
    contentItem: Text {
        text: tip.text
        font: tip.look.textStyle.font
        color: tip.look.textStyle.color
    }
}
