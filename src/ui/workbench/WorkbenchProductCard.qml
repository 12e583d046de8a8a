import QtQuick
import OrvexDeck

// The card of the current device or product in the workbench sidebar: the device card
// surface (handed in as `surface`, given imageAsset, title, imageFit, imageScale,
// emphasized, dimmed and detailsCollapse) with the simulator badge (handed in as
// `badge`) 10 from the top right corner. With onTap it grows slightly under the
// pointer and is pressable.
OrvexTapTarget {
    id: card

    // {displayName, imageAsset, imageFit, imageScale, cardKey}
    property var presentation: null
    property bool isSimulator: false
    property Component surface: null
    property Component badge: null

    objectName: presentation && presentation.cardKey ? presentation.cardKey : "jetson-sidebar-product-card"
    semanticLabel: presentation ? presentation.displayName : ""
    borderRadius: 12
    pressedScale: 0.985
    implicitHeight: surfaceView.item ? surfaceView.implicitHeight : 0
    height: implicitHeight

    Item {
        id: hoverBox
        width: card.width
        height: surfaceView.height
        scale: card.hovered && !OrvexPageMotion.animationsDisabled ? 1.02 : 1
        Behavior on scale {
            NumberAnimation { duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(180) }
        }

        OrvexHandedInView {
            id: surfaceView
            width: card.width
            sourceComponent: card.surface
            properties: ({
                imageAsset: card.presentation ? card.presentation.imageAsset : "",
                title: card.presentation ? card.presentation.displayName : "",
                imageFit: card.presentation ? card.presentation.imageFit : 0,
                imageScale: 1,
                emphasized: card.hovered,
                dimmed: false,
                detailsCollapse: 0,
            })
        }

        Loader {
            objectName: "workbench-product-card-badge"
            active: card.isSimulator
            sourceComponent: card.badge
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 10
            anchors.rightMargin: 10
        }
    }
}
