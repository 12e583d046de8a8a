import QtQuick
import OrvexDeck

// The workspace's 控制 section: the controls panel over the product controller the
// workspace made for the device (an arm's or a humanoid's).
MobileProductControlsPanel {
    id: section

    property var workspace: null
    readonly property var productController: workspace ? workspace.productController : null

    brevianController: MobileProductControllerKind.arm(productController)
    dovrelController: MobileProductControllerKind.humanoid(productController)
}
