# The device workspace's controls: the arm's joint and gripper sliders and the humanoid's
# actions and vision functions, views over the controllers the workspace owns.
orvex_area_sources(mobile
  SOURCES
    mobile/product_controls/mobile_brevian_control.h mobile/product_controls/mobile_brevian_control.cpp
    mobile/product_controls/mobile_dovrel_catalog.h mobile/product_controls/mobile_dovrel_catalog.cpp
    mobile/product_controls/mobile_product_controller_kind.h
  QML_FILES
    mobile/product_controls/MobileProductControlsSection.qml
    mobile/product_controls/MobileProductControlsPanel.qml
    mobile/product_controls/MobileProductUnavailable.qml
    mobile/product_controls/MobileBrevianControls.qml
    mobile/product_controls/MobileBrevianSliderRow.qml
    mobile/product_controls/MobileDovrelControls.qml
    mobile/product_controls/MobileControlSurface.qml
    mobile/product_controls/MobileControlHeading.qml
    mobile/product_controls/MobileStatusSurface.qml
    mobile/product_controls/MobileControlButton.qml
    mobile/product_controls/MobileCommandRow.qml
    mobile/product_controls/MobileControlsSegmentedBar.qml
)
