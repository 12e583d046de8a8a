import QtQuick
import QtQuick.Controls
import OrvexDeck

// A tooltip styled and timed by the theme.
ToolTip {
    id: tip

    readonly property var look: OrvexTheme.data.tooltip

    delay: look.waitDuration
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
