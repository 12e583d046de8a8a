import QtQuick
import OrvexDeck

// The theme-mode button of the sidebar footer: the current mode's glyph, opening an
// anchor menu of the three modes (the current one marked). Choosing a mode applies and
// saves it, also when it is the current one.
OrvexAnchorMenu {
    id: menu

    readonly property int mode: OrvexThemeController.mode
    readonly property var modes: [OrvexThemeController.Dark, OrvexThemeController.Light, OrvexThemeController.System]
    readonly property var glyphs: [0xE11E, 0xE178, 0xE2B2]
    readonly property var captions: ["深色", "浅色", "跟随系统"]
    readonly property int current: Math.max(0, modes.indexOf(mode))

    anchorSize: 30
    handlesAnchorTaps: false
    actions: [
        OrvexMenuAction {
            icon: 0xE11E
            label: "深色"
            selected: menu.mode === OrvexThemeController.Dark
            action: () => OrvexThemeController.setMode(OrvexThemeController.Dark)
        },
        OrvexMenuAction {
            icon: 0xE178
            label: "浅色"
            selected: menu.mode === OrvexThemeController.Light
            action: () => OrvexThemeController.setMode(OrvexThemeController.Light)
        },
        OrvexMenuAction {
            icon: 0xE2B2
            label: "跟随系统"
            selected: menu.mode === OrvexThemeController.System
            action: () => OrvexThemeController.setMode(OrvexThemeController.System)
        }
    ]

    OrvexIconButton {
        objectName: "sidebar-theme-toggle"
        anchors.fill: parent
        size: 30
        icon: menu.glyphs[menu.current]
        iconSize: 16
        color: OrvexTheme.palette.textSecondary
        highlightColor: "transparent"
        tooltip: "主题:" + menu.captions[menu.current]
        onPressed: () => menu.toggle()
    }
}
