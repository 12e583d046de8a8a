# The controls and palette the product screens share.
orvex_area_sources(ui
  SOURCES
    ui/product_shell/product_experience_palette.h ui/product_shell/product_experience_palette.cpp
    ui/product_shell/product_guided_step_state.h
  QML_FILES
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
