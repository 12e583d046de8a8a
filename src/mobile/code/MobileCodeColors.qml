import QtQuick
import OrvexDeck

// The colours the Code section draws with, by look: the label and secondary text, the
// look's red, the accent, the folder colour and the editor's background.
QtObject {
    property bool isIOS: false

    readonly property color label: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel
                                             : MobileTheme.material.scheme.onSurfaceVariant
    readonly property color red: isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
    readonly property color accent: isIOS ? MobileTheme.ios.tint : MobileTheme.material.scheme.primary
    readonly property color folder: "#F2A93B"
    readonly property color editorBackground: isIOS ? MobileTheme.ios.systemBackground
                                                    : MobileTheme.material.scheme.surface
    readonly property color fill: isIOS ? MobileTheme.ios.tertiarySystemFill
                                        : MobileTheme.material.scheme.surfaceContainerHighest
    readonly property color separator: isIOS ? MobileTheme.ios.separator : MobileTheme.material.scheme.outlineVariant
}
