import QtQuick
import OrvexDeck

// The controls section's heading: its title (22, bold) and an explanatory line (13, in
// the secondary colour).
Column {
    id: heading

    property bool isIOS: false
    property string title
    property string line

    spacing: 4

    Text {
        objectName: "mobile-controls-heading-title"
        width: heading.width
        text: heading.title
        font.pixelSize: 22
        font.bold: true
        color: heading.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
    }
    Text {
        objectName: "mobile-controls-heading-line"
        width: heading.width
        text: heading.line
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: heading.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    }
}
