import QtQuick
import OrvexDeck

// A grid of firmware cards, two to a row when 320 fit. Each item is {id (unique in the
// grid), icon, badge, caption, title, subtitle, selected, onTap (or null), semanticLabel,
// key}; tiles that move, arrive or leave glide, keyed by id.
OrvexReflowGrid {
    id: gallery

    itemHeight: 118
    itemWidth: -1
    minItemWidth: 320
    maxColumns: 2
    spacing: 14
    runSpacing: 14
    alignment: OrvexReflowAlignment.Start
    height: implicitHeight

    delegate: EmbeddedFirmwareGalleryCard {
        property var itemData
        objectName: itemData && itemData.key ? itemData.key : "embedded-firmware-card"
        icon: itemData ? itemData.icon : 0
        badge: itemData ? itemData.badge : ""
        caption: itemData ? itemData.caption : ""
        title: itemData ? itemData.title : ""
        subtitle: itemData && itemData.subtitle ? itemData.subtitle : ""
        selected: itemData ? itemData.selected === true : false
        onTap: itemData && typeof itemData.onTap === "function" ? itemData.onTap : null
        semanticLabel: itemData ? itemData.semanticLabel : ""
    }
}
