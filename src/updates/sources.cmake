# Self-update: the feed check, the download and its stage, installing and relaunching,
# and the banner that offers it.
orvex_add_area(updates USES common network)
orvex_area_sources(updates
  SOURCES
  updates/app_update_info.h updates/app_update_info.cpp
  updates/app_update_check_result.h
  updates/parsed_version.h updates/parsed_version.cpp
  updates/update_platform_key.h updates/update_platform_key.cpp
  updates/app_update_feed.h updates/app_update_feed.cpp
  updates/app_update_checker.h updates/app_update_checker.cpp
  updates/update_stage_exception.h
  updates/update_stage_progress.h
  updates/update_lock.h updates/update_lock.cpp
  updates/archive_download.h updates/archive_download.cpp
  updates/update_stage.h updates/update_stage.cpp
  updates/app_installer.h updates/app_installer.cpp
  updates/manual_only_app_installer.h updates/manual_only_app_installer.cpp
  updates/relaunch_helper_script.h updates/relaunch_helper_script.cpp
  updates/app_updater.h updates/app_updater.cpp
  QML_FILES
  updates/OrvexUpdateBanner.qml
  updates/OrvexUpdateBannerAction.qml
)
