import QtQuick
import OrvexDeck

// The onboarding views' shared colours and motion for one look.
QtObject {
    property bool isIOS: false

    readonly property color accent: "#F89232"
    readonly property color success: isIOS ? MobileTheme.ios.systemGreen : "#248A3D"
    readonly property color error: isIOS ? MobileTheme.ios.systemRed : MobileTheme.material.scheme.error
    readonly property color primaryText: isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    readonly property color secondaryText: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    readonly property color card: isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.cardColor
    readonly property color neutral: isIOS ? MobileTheme.ios.systemFill : MobileTheme.material.scheme.outlineVariant
    // 180 ms, none when the system asks for less motion.
    readonly property int motion: OrvexAccessibility.reduceNonEssentialMotion ? 0 : 180
}
