# The flash controller as the views see it, the flash wizard's texts, and the flash
# status card.
orvex_area_sources(embedded/experience
  SOURCES
    embedded/experience/flash/embedded_flash_snapshot.h embedded/experience/flash/embedded_flash_snapshot.cpp
    embedded/experience/flash/embedded_flash_status_texts.h embedded/experience/flash/embedded_flash_status_texts.cpp
    embedded/experience/flash/embedded_flash_wizard_texts.h embedded/experience/flash/embedded_flash_wizard_texts.cpp
    embedded/experience/flash/embedded_flash_state.h embedded/experience/flash/embedded_flash_state.cpp
  QML_FILES
    embedded/experience/flash/EmbeddedAgentFlashCard.qml
    embedded/experience/flash/EmbeddedFlashPanel.qml
)
