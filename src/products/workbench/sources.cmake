# The device workbench: its state (controller, panels, sessions), the session factory
# the device tools plug into, and its views.
orvex_area_sources(products
  SOURCES
    products/workbench/product_session_factory.h products/workbench/product_session_factory.cpp
    products/workbench/product_workbench_state.h products/workbench/product_workbench_state.cpp
  QML_FILES
    products/workbench/ProductWorkbench.qml
    products/workbench/ProductCodePanel.qml
    products/workbench/ProductAgentPanel.qml
    products/workbench/ProductPanelPlaceholder.qml
)
