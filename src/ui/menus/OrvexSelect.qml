import QtQuick
import OrvexDeck

// A drop-down field showing the current choice; it opens the menu below itself (as
// wide as the select) and passes the chosen value to `onChanged(value)`, also when the
// chosen entry is the current one. It never changes `value` itself, and does not mark
// the current entry: owners set `selected` on it. `onChanged` null disables it.
OrvexTapTarget {
    id: select

    property var value: null
    property var entries: []
    property var onChanged: null
    property string label
    property string placeholder
    property real fieldHeight: 40

    readonly property bool open: state_.open
    readonly property int matchIndex: OrvexMenuLayout.indexOfValue(entries ? entries : [], value)
    readonly property string shownText: matchIndex >= 0
        ? OrvexMenuLayout.normalized([entries[matchIndex]])[0].label : placeholder
    readonly property bool _highlightBorder: state_.open || focusHighlighted
    readonly property int _borderMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    function openMenu() {
        if (typeof onChanged !== "function" || width <= 0 || height <= 0)
            return
        const anchor = mapToItem(null, 0, 0, width, height)
        state_.open = true
        const route = OrvexModalHost.showOrvexMenu(anchor, entries ? entries : [], width, select)
        route.whenFinished(chosen => {
            if (!route.ownerAlive)
                return
            state_.open = false
            if (chosen !== undefined && chosen !== null && typeof select.onChanged === "function")
                select.onChanged(chosen)
        })
    }

    QtObject {
        id: state_
        property bool open: false
    }

    onTap: typeof onChanged === "function" ? () => select.openMenu() : null
    semanticLabel: label.length > 0 ? label : "选择"
    borderRadius: 7
    drawsFocusRing: false
    // The field alone shrinks while pressed, so the scale lives on it.
    pressedScale: 1
    implicitWidth: 220
    implicitHeight: column.implicitHeight
    Accessible.description: shownText

    Column {
        id: column
        width: parent.width
        spacing: 6

        Text {
            objectName: "orvex-select-caption"
            Accessible.ignored: true
            visible: select.label.length > 0
            width: parent.width
            text: select.label
            font: OrvexTextStyles.style(12, Font.Medium).font
            color: select.interactive ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textTertiary
            elide: Text.ElideRight
        }
        Rectangle {
            id: field
            objectName: "orvex-select-field"
            width: parent.width
            height: select.fieldHeight
            radius: 7
            color: OrvexTheme.palette.fill
            border.width: 1
            border.color: select._highlightBorder ? OrvexTheme.palette.accent : OrvexTheme.palette.border
            scale: select.pressed && !OrvexPageMotion.animationsDisabled ? 0.985 : 1
            Behavior on border.color { ColorAnimation { duration: select._borderMs } }
            Behavior on scale {
                NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(90) }
            }

            Text {
                objectName: "orvex-select-text"
                Accessible.ignored: true
                x: 11
                width: Math.max(0, chevron.x - 8 - x)
                anchors.verticalCenter: parent.verticalCenter
                text: select.shownText
                font: OrvexTextStyles.style(13.5, Font.Normal).font
                color: select.matchIndex >= 0 && select.interactive ? OrvexTheme.palette.textPrimary
                                                                    : OrvexTheme.palette.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: chevron
                objectName: "orvex-select-chevron"
                Accessible.ignored: true
                x: parent.width - 11 - implicitWidth
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(select.open ? 0xE070 : 0xE06D)
                color: OrvexTheme.palette.textTertiary
            }
        }
    }
}
