# The boards product picker: catalog load, search, series filter and category groups.
orvex_area_sources(embedded/experience
  SOURCES
    embedded/experience/picker/embedded_product_index.h embedded/experience/picker/embedded_product_index.cpp
    embedded/experience/picker/embedded_product_tile_list.h embedded/experience/picker/embedded_product_tile_list.cpp
    embedded/experience/picker/embedded_product_group_list.h embedded/experience/picker/embedded_product_group_list.cpp
    embedded/experience/picker/embedded_product_selection_model.h embedded/experience/picker/embedded_product_selection_model.cpp
  QML_FILES
    embedded/experience/picker/EmbeddedProductSelectionPanel.qml
    embedded/experience/picker/EmbeddedProductCard.qml
)
