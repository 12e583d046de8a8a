import QtQuick
import OrvexDeck

// Offers to remove a saved device; turns to the danger colour under the pointer.
DeviceBadgeCircle {
    property bool hovered: false

    readonly property var _colors: OrvexTheme.colors

    objectName: "device-remove-badge"
    icon: 0xE1B2
    fillColor: hovered ? Qt.rgba(_colors.danger.r, _colors.danger.g, _colors.danger.b, 0.16)
                       : Qt.rgba(_colors.surface.r, _colors.surface.g, _colors.surface.b, 0.70)
    borderColor: hovered ? Qt.rgba(_colors.danger.r, _colors.danger.g, _colors.danger.b, 0.55) : _colors.border
    iconColor: hovered ? _colors.danger : _colors.textSecondary
}
