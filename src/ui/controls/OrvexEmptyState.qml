import QtQuick
import OrvexDeck

// The centred block that fills a list or panel with nothing to show (or that failed
// to load): icon, title, message, and an action button when both `actionLabel` and
// `onAction` are given, then an optional footer. It shrinks uniformly when the space
// is too small for it and never grows.
Item {
    id: emptyState

    // An icon code point.
    property int icon: 0
    property string title
    property string message
    property string actionLabel
    // An icon code point for the action button, or 0.
    property int actionIcon: 0
    property var onAction: null
    property Component footer: null

    readonly property bool showsAction: actionLabel.length > 0 && typeof onAction === "function"

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        objectName: "orvex-empty-state-column"
        anchors.centerIn: parent
        // Messages wrap to the space there is; anything else that does not fit shrinks.
        readonly property real available: emptyState.width > 0 ? emptyState.width : implicitWidth
        scale: Math.min(1, emptyState.width > 0 ? emptyState.width / Math.max(1, width) : 1,
                        emptyState.height > 0 ? emptyState.height / Math.max(1, height) : 1)

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 30
            text: OrvexIcons.glyph(emptyState.icon)
            color: OrvexTheme.palette.textTertiary
        }
        Item { width: 1; height: 10 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.available)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: emptyState.title
            font: OrvexTextStyles.style(15, Font.Medium).font
            color: OrvexTheme.palette.textPrimary
        }
        Item { width: 1; height: 6 }
        Text {
            readonly property var textStyle: OrvexTextStyles.style(12, Font.Normal, 0, 1.35)
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.available)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: emptyState.message
            font: textStyle.font
            lineHeightMode: Text.FixedHeight
            lineHeight: textStyle.lineHeight
            color: OrvexTheme.palette.textTertiary
        }
        Item { visible: emptyState.showsAction; width: 1; height: 12 }
        OrvexActionButton {
            objectName: "orvex-empty-state-action"
            visible: emptyState.showsAction
            anchors.horizontalCenter: parent.horizontalCenter
            label: emptyState.actionLabel
            onPressed: emptyState.showsAction ? emptyState.onAction : null
            role: OrvexActionRole.Primary
            appearance: OrvexActionAppearance.Plain
            icon: emptyState.actionIcon
            iconPosition: OrvexButtonIconPosition.Leading
            minHeight: 30
            minWidth: 0
            horizontalInset: 12
            borderRadius: 7
            textStyle: OrvexTextStyles.style(13, Font.Medium, 0)
        }
        Item { visible: footerSlot.item !== null; width: 1; height: 2 }
        Loader {
            id: footerSlot
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: emptyState.footer
        }
    }
}
