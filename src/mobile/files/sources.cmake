# The workspace's file section: the controller on one SFTP channel, the phone's file
# dialogs (shared with the code section) and the byte-size text, and its views.
orvex_area_sources(mobile
  SOURCES
    mobile/files/mobile_file_size.h mobile/files/mobile_file_size.cpp
    mobile/files/mobile_file_picker.h mobile/files/mobile_file_picker.cpp
    mobile/files/mobile_file_transfer_controller.h mobile/files/mobile_file_transfer_controller.cpp
  QML_FILES
    mobile/files/MobileFileTransferPanel.qml
)
