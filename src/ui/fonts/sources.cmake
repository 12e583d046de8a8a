# Fonts shipped with the application.
orvex_area_sources(ui SOURCES ui/fonts/orvex_fonts.h ui/fonts/orvex_fonts.cpp)
# The icon font lives in assets/ at the top of the tree; the alias gives it the
# resource path :/OrvexDeck/assets/fonts/lucide.ttf (kOrvexIconFontResource).
set(ORVEX_ICON_FONT ${PROJECT_SOURCE_DIR}/assets/fonts/lucide.ttf)
set_source_files_properties(${ORVEX_ICON_FONT} PROPERTIES QT_RESOURCE_ALIAS assets/fonts/lucide.ttf)
orvex_area_sources(ui RESOURCES ${ORVEX_ICON_FONT})
