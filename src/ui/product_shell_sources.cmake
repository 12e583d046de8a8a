# The controls the product screens share.
list(APPEND APP_SOURCES
  ui/product_guided_step_state.h
)
list(APPEND APP_QML_FILES
  ui/product_shell/OrvexGlassSurface.qml
  ui/product_shell/OrvexBackdropBlur.qml
  ui/product_shell/OrvexSoftShadow.qml
  ui/product_shell/ProductExperienceBackButton.qml
  ui/product_shell/ProductExperiencePanel.qml
  ui/product_shell/ProductStatusPill.qml
  ui/product_shell/ProductCheckboxRow.qml
  ui/product_shell/ProductLogPanel.qml
  ui/product_shell/ProductGuidedSequence.qml
  ui/product_shell/ProductTutorialGallery.qml
  ui/product_shell/OrvexNavItem.qml
  ui/product_shell/OrvexStepConnector.qml
)
