# The workbench's community firmware workshop: the gallery, the firmware detail window,
# the author card, the upload form with the cover crop dialog, and the cover image.
orvex_area_sources(embedded/experience
  SOURCES
    embedded/experience/workshop/workshop_gallery_rules.h embedded/experience/workshop/workshop_gallery_rules.cpp
    embedded/experience/workshop/embedded_workshop_panel_controller.h embedded/experience/workshop/embedded_workshop_panel_controller.cpp
    embedded/experience/workshop/workshop_firmware_detail_controller.h embedded/experience/workshop/workshop_firmware_detail_controller.cpp
    embedded/experience/workshop/workshop_user_card_controller.h embedded/experience/workshop/workshop_user_card_controller.cpp
    embedded/experience/workshop/workshop_upload_payload.h embedded/experience/workshop/workshop_upload_payload.cpp
    embedded/experience/workshop/workshop_upload_form_controller.h embedded/experience/workshop/workshop_upload_form_controller.cpp
    embedded/experience/workshop/workshop_cover_image_item.h embedded/experience/workshop/workshop_cover_image_item.cpp
  QML_FILES
    embedded/experience/workshop/EmbeddedWorkshopPanel.qml
    embedded/experience/workshop/WorkshopPosterCard.qml
    embedded/experience/workshop/WorkshopLikeControl.qml
    embedded/experience/workshop/WorkshopCoverImage.qml
    embedded/experience/workshop/WorkshopFirmwareDetailWindow.qml
    embedded/experience/workshop/WorkshopUserCard.qml
    embedded/experience/workshop/WorkshopUploadForm.qml
    embedded/experience/workshop/WorkshopCoverCropDialog.qml
)
