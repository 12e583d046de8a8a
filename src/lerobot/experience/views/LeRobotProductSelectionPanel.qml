import QtQuick
import OrvexDeck

// The LeRobot chooser the hub shows before the workflow opens: SO-ARM101, the one arm
// pair that can be chosen, and Tiramel, which cannot yet. The hub creates it with `host`
// {onBack, onSelected, seriesTitle, heroProduct, heroKey}; choosing SO-ARM101 hands back
// {productId, product, presentation, rectangle, imageFillsCard, titleSize, subtitle}.
Item {
    id: panel

    required property var host

    // While the hub's hero flight runs for SO-ARM101 its card keeps its place unseen.
    readonly property bool flightActive: host && host.heroProduct === "so-arm101"
    readonly property string frameKey: host && typeof host.heroKey === "string" && host.heroKey.length > 0
                                       ? host.heroKey : "lerobot-product-frame"

    objectName: "lerobot-product-selection"

    LeRobotSoArmPresentation {
        id: soArmPresentation
    }

    function selectSoArm() {
        if (!host || typeof host.onSelected !== "function")
            return
        const laidOut = soArm.width > 0 && soArm.height > 0 && soArm.Window.window !== null
        const topLeft = laidOut ? soArm.mapToItem(null, 0, 0) : null
        host.onSelected({
            productId: "so-arm101",
            product: "so-arm101",
            presentation: soArmPresentation.value,
            rectangle: laidOut ? Qt.rect(topLeft.x, topLeft.y, soArm.width, soArm.height) : null,
            imageFillsCard: true,
            titleSize: 30,
            subtitle: null,
        })
    }

    Row {
        id: header
        x: 28
        y: 28
        height: 44
        spacing: 14
        ProductExperienceBackButton {
            objectName: "lerobot-selection-back"
            anchors.verticalCenter: parent.verticalCenter
            onPressed: panel.host && typeof panel.host.onBack === "function" ? panel.host.onBack : null
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "LeRobot&VLA"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
    }

    Item {
        id: grid
        objectName: "lerobot-product-grid"
        readonly property bool narrow: width < 620
        readonly property real cardHeight: Math.max(160, Math.min(320, narrow ? (height - 18) / 2 : height))
        x: 28 + Math.max(0, (panel.width - 56 - width) / 2)
        y: header.y + header.height + 22
        width: Math.min(1120, panel.width - 56)
        height: panel.height - y - 28

        Grid {
            anchors.centerIn: parent
            columns: grid.narrow ? 1 : 2
            spacing: grid.narrow ? 18 : 24
            LeRobotProductChoiceCard {
                id: soArm
                objectName: "lerobot-product-soarm101"
                property string heroKey: panel.frameKey
                width: grid.narrow ? grid.width : (grid.width - 24) / 2
                height: grid.cardHeight
                title: "SO-ARM101"
                imageAsset: "assets/images/product_series/lerobot_vla.webp"
                hidden: panel.flightActive
                onChoose: () => panel.selectSoArm()
            }
            LeRobotProductChoiceCard {
                objectName: "lerobot-product-tiramel"
                width: soArm.width
                height: grid.cardHeight
                title: "Tiramel"
                imageAsset: "assets/images/device_setup/products/tiramel.png"
                available: false
            }
        }
    }
}
