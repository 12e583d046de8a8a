import QtQuick
import OrvexDeck

// How the SO-ARM101 pair is shown on the hub's flight card and the sidebar card.
QtObject {
    readonly property var value: ({
        identifier: "SO_ARM101",
        displayName: "SO-ARM101",
        imageAsset: "assets/images/product_series/lerobot_vla.webp",
        imageFit: DeviceProductImageFit.Cover,
        imageScale: 1.0,
        cardKey: "lerobot-sidebar-product-card-shell",
    })
}
