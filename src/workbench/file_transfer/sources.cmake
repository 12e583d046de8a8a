# Two-pane file transfer over SFTP with its queue.
orvex_area_sources(workbench
  SOURCES
    workbench/file_transfer/remote_stage.h
    workbench/file_transfer/transfer_direction.h
    workbench/file_transfer/transfer_status.h
    workbench/file_transfer/file_entry.h
    workbench/file_transfer/transfer_task.h workbench/file_transfer/transfer_task.cpp
    workbench/file_transfer/file_transfer_format.h workbench/file_transfer/file_transfer_format.cpp
    workbench/file_transfer/file_transfer_paths.h workbench/file_transfer/file_transfer_paths.cpp
    workbench/file_transfer/file_entry_list_model.h workbench/file_transfer/file_entry_list_model.cpp
    workbench/file_transfer/transfer_task_list_model.h workbench/file_transfer/transfer_task_list_model.cpp
    workbench/file_transfer/file_transfer_session.h workbench/file_transfer/file_transfer_session.cpp
  QML_FILES
    workbench/file_transfer/FileTransferView.qml
)
