# Text of attached documents: Office Open XML packages (libarchive, pugixml) and PDF
# (Qt PDF, started through the pdf area).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
target_link_libraries(orvex_agent PUBLIC PkgConfig::LIBARCHIVE PkgConfig::PUGIXML)
orvex_area_sources(agent SOURCES
  agent/extraction/agent_zip_archive.h agent/extraction/agent_zip_archive.cpp
  agent/extraction/agent_xml_walk.h agent/extraction/agent_xml_walk.cpp
  agent/extraction/agent_workbook_relationships.h agent/extraction/agent_workbook_relationships.cpp
  agent/extraction/agent_document_parser.h agent/extraction/agent_document_parser.cpp
  agent/extraction/agent_pdf_parser.h agent/extraction/agent_pdf_parser.cpp
)
