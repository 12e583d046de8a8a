# The board workbench: its engines, sections, shared state and screen.
orvex_area_sources(embedded/experience
  SOURCES
    embedded/experience/workbench/embedded_flash_setup.h embedded/experience/workbench/embedded_flash_setup.cpp
    embedded/experience/workbench/embedded_workspace_section.h embedded/experience/workbench/embedded_workspace_section.cpp
    embedded/experience/workbench/embedded_agent_flash_exception.h embedded/experience/workbench/embedded_agent_flash_exception.cpp
    embedded/experience/workbench/embedded_workbench_session.h embedded/experience/workbench/embedded_workbench_session.cpp
  QML_FILES
    embedded/experience/workbench/EmbeddedExperienceScreen.qml
)
