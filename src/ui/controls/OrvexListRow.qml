import QtQuick
import OrvexDeck

// A selectable row: leading icon, title over subtitle, trailing icon (each a Component,
// any may be absent). `onTap` activates it; null disables it (no hover, no focus, no
// keys). It shows focus in its own 1 px border.
OrvexTapTarget {
    id: row

    property Component leading: null
    property Component title: null
    property Component subtitle: null
    property Component trailing: null
    property real horizontalPadding: 8
    property real verticalPadding: 7
    property real minHeight: 48

    readonly property int _fadeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)

    pressedScale: 1
    drawsFocusRing: false
    pointerExitCancelsPress: true
    implicitWidth: 2 * horizontalPadding + leadingSlot.width + (leadingSlot.item ? 10 : 0)
        + Math.max(titleSlot.item ? titleSlot.item.implicitWidth : 0, subtitleSlot.item ? subtitleSlot.item.implicitWidth : 0)
        + trailingSlot.width + (trailingSlot.item ? 8 : 0)
    implicitHeight: Math.max(minHeight, layout.implicitHeight + 2 * verticalPadding)

    Rectangle {
        objectName: "orvex-list-row-fill"
        anchors.fill: parent
        radius: 7
        color: row.hovered || row.pressed ? OrvexTheme.palette.fillStrong
             : Qt.rgba(OrvexTheme.palette.fillStrong.r, OrvexTheme.palette.fillStrong.g, OrvexTheme.palette.fillStrong.b, 0)
        border.width: row.focusHighlighted ? 1 : 0
        border.color: OrvexTheme.palette.focusRing
        Behavior on color { ColorAnimation { duration: row._fadeMs } }

        Row {
            id: layout
            x: row.horizontalPadding
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * row.horizontalPadding

            Loader {
                id: leadingSlot
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: row.leading
            }
            Item { width: leadingSlot.item ? 10 : 0; height: 1 }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, layout.width - leadingSlot.width - (leadingSlot.item ? 10 : 0)
                                - trailingSlot.width - (trailingSlot.item ? 8 : 0))
                spacing: titleSlot.item && subtitleSlot.item ? 2 : 0
                Loader { id: titleSlot; width: parent.width; sourceComponent: row.title }
                Loader { id: subtitleSlot; width: parent.width; sourceComponent: row.subtitle }
            }
            Item { width: trailingSlot.item ? 8 : 0; height: 1 }
            Loader {
                id: trailingSlot
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: row.trailing
            }
        }
    }
}
