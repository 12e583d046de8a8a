import QtQuick
import OrvexDeck

// Shows whether a saved device is pinned in the grid.
DeviceBadgeCircle {
    property bool pinned: false
    property bool hovered: false

    readonly property var _colors: OrvexTheme.colors

    objectName: "device-pin-badge"
    icon: 0xE259
    fillColor: pinned ? Qt.rgba(_colors.accent.r, _colors.accent.g, _colors.accent.b, 0.16)
                      : Qt.rgba(_colors.surface.r, _colors.surface.g, _colors.surface.b, hovered ? 0.95 : 0.70)
    borderColor: pinned ? Qt.rgba(_colors.accent.r, _colors.accent.g, _colors.accent.b, 0.55) : _colors.border
    iconColor: pinned ? _colors.accent : _colors.textSecondary
}
