# The workspace's remote desktop section: the device's desktop fitted to the phone's
# screen and driven by touch, its status faces, toolbar and keyboard row.
orvex_area_sources(mobile
  SOURCES
    mobile/remote_desktop/mobile_remote_key_sender.h mobile/remote_desktop/mobile_remote_key_sender.cpp
  QML_FILES
    mobile/remote_desktop/MobileRemoteDesktopPanel.qml
    mobile/remote_desktop/MobileRfbViewport.qml
    mobile/remote_desktop/MobileRemoteToolbar.qml
    mobile/remote_desktop/MobileRemoteToolbarButton.qml
    mobile/remote_desktop/MobileRemoteDesktopStatus.qml
    mobile/remote_desktop/MobileRemoteKeyboard.qml
    mobile/remote_desktop/MobileRemoteKeyButton.qml
)
