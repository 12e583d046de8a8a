# The community firmware workshop's engine: the API client and its records, the picture
# cache and the cover crop.
orvex_add_area(embedded/workshop USES common network auth embedded/flash embedded)
orvex_area_sources(embedded/workshop SOURCES
  embedded/workshop/workshop_json_reading.h embedded/workshop/workshop_json_reading.cpp
  embedded/workshop/workshop_media.h embedded/workshop/workshop_media.cpp
  embedded/workshop/workshop_firmware.h embedded/workshop/workshop_firmware.cpp
  embedded/workshop/workshop_comment.h embedded/workshop/workshop_comment.cpp
  embedded/workshop/workshop_image_upload.h embedded/workshop/workshop_image_upload.cpp
  embedded/workshop/workshop_like_state.h
  embedded/workshop/workshop_publish_request.h embedded/workshop/workshop_publish_request.cpp
  embedded/workshop/workshop_firmware_compatibility.h embedded/workshop/workshop_firmware_compatibility.cpp
  embedded/workshop/workshop_api.h
  embedded/workshop/workshop_network_exception.h embedded/workshop/workshop_network_exception.cpp
  embedded/workshop/workshop_http_exchange.h embedded/workshop/workshop_http_exchange.cpp
  embedded/workshop/workshop_http_client.h embedded/workshop/workshop_http_client.cpp
  embedded/workshop/workshop_media_cache.h embedded/workshop/workshop_media_cache.cpp
  embedded/workshop/workshop_cover_selection.h
  embedded/workshop/workshop_image_format_exception.h embedded/workshop/workshop_image_format_exception.cpp
  embedded/workshop/workshop_cover_crop.h embedded/workshop/workshop_cover_crop.cpp
)
