# Theme colours and data, the light/dark controller, accessibility rules, the product's name.
orvex_area_sources(ui SOURCES
  ui/theme/orvex_theme_colors.h ui/theme/orvex_theme_colors.cpp
  ui/theme/orvex_theme.h ui/theme/orvex_theme.cpp
  ui/theme/orvex_theme_controller.h ui/theme/orvex_theme_controller.cpp
  ui/theme/orvex_color_math.h ui/theme/orvex_color_math.cpp
  ui/theme/orvex_theme_data.h ui/theme/orvex_theme_data.cpp
  ui/theme/orvex_accessibility.h ui/theme/orvex_accessibility.cpp
  ui/theme/orvex_monospace_families.h ui/theme/orvex_monospace_families.cpp
  ui/theme/orvex_product_identity.h
)
