list(APPEND APP_SOURCES
  network/orvex_app_version.h
)
