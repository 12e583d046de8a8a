import QtQuick
import OrvexDeck

// A small pill showing a text (usually the current choice) and a chevron; it opens a
// menu below itself and passes the chosen value to `onSelected(value)`.
// `onOpenChanged(open)` hears true before the menu opens and false once it has closed.
// It opens only while `enabled` is set and there are entries; it never scales.
OrvexTapTarget {
    id: pill

    property var entries: []
    property var onSelected: null
    property string label
    property string tooltip: "选择模型"
    // Named `menuEnabled` because `enabled` follows the interaction model.
    property bool menuEnabled: true
    property real maxWidth: 132
    property real menuWidth: 250
    property real horizontalInset: 9
    property real fontSize: 12
    property int fontWeight: Font.DemiBold
    property real iconSize: 12
    property real gap: 1
    property var onOpenChanged: null

    readonly property bool menuOpen: state_.open
    readonly property bool canOpen: menuEnabled && !!entries && entries.length > 0
    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90)

    function openMenu() {
        if (!canOpen || width <= 0 || height <= 0)
            return
        const openChanged = typeof onOpenChanged === "function" ? onOpenChanged : null
        const anchor = mapToItem(null, 0, 0, width, height)
        state_.open = true
        if (openChanged)
            openChanged(true)
        const route = OrvexModalHost.showOrvexMenu(anchor, entries, menuWidth, pill)
        route.whenFinished(value => {
            if (openChanged)
                openChanged(false)
            if (!route.ownerAlive)
                return
            state_.open = false
            if (value !== undefined && value !== null && typeof pill.onSelected === "function")
                pill.onSelected(value)
        })
    }

    QtObject {
        id: state_
        property bool open: false
    }

    onTap: canOpen ? () => pill.openMenu() : null
    semanticLabel: label
    borderRadius: 14
    pressedScale: 1
    drawsFocusRing: false
    pointerExitCancelsPress: true
    implicitHeight: 28
    // Sized from the label's and chevron's own widths, so the label shrinks (with an
    // ellipsis) only once the pill reaches `maxWidth`.
    readonly property real _contentWidth: label_.implicitWidth + gap + chevron.implicitWidth
    implicitWidth: Math.min(maxWidth, _contentWidth + 2 * horizontalInset)

    Rectangle {
        objectName: "orvex-compact-menu-box"
        anchors.fill: parent
        radius: pill.borderRadius
        readonly property color strong: OrvexTheme.palette.fillStrong
        color: pill.menuOpen || pill.hovered || pill.pressed ? strong : Qt.rgba(strong.r, strong.g, strong.b, 0)
        border.width: pill.focusHighlighted ? 1 : 0
        border.color: OrvexTheme.palette.focusRing
        Behavior on color { ColorAnimation { duration: pill._fadeMs } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: pill.gap
            width: Math.max(0, Math.min(pill._contentWidth, parent.width - 2 * pill.horizontalInset))

            Text {
                id: label_
                objectName: "orvex-compact-menu-label"
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, row.width - chevron.implicitWidth - pill.gap)
                text: pill.label
                font: OrvexTextStyles.style(pill.fontSize, pill.fontWeight).font
                color: pill.canOpen ? OrvexTheme.palette.textSecondary
                                    : Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                                              OrvexTheme.palette.textTertiary.b, 0.5)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: chevron
                objectName: "orvex-compact-menu-chevron"
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: Math.round(pill.iconSize)
                text: OrvexIcons.glyph(pill.menuOpen ? 0xE070 : 0xE06D)
                color: OrvexTheme.palette.textTertiary
            }
        }
    }

    OrvexToolTip {
        shown: pill.hovered && pill.tooltip.length > 0 && !pill.menuOpen
        text: pill.tooltip
    }
}
