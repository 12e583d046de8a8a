import QtQuick
import OrvexDeck

// A social sign-in button: 48 high, full width, outlined, symbol and label centred.
// Its fill fades to the hover colour under the pointer.
OrvexTapTarget {
    id: button

    property string label
    property Component symbol: null

    implicitHeight: 48
    pressedScale: 0.98
    semanticLabel: label

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: button.hovered ? OrvexTheme.colors.hover : "transparent"
        border.width: 1
        border.color: button.focusHighlighted ? OrvexTheme.colors.accent : OrvexTheme.colors.glassBorder
        Behavior on color {
            ColorAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140) }
        }
    }
    Row {
        anchors.centerIn: parent
        spacing: 10
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: button.symbol
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: OrvexTheme.colors.textPrimary
            font: OrvexTextStyles.style(14, Font.Medium).font
        }
    }
}
