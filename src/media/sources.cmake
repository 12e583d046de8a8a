# Camera streams: splitting an MJPEG stream into frames.
orvex_add_area(media)
orvex_area_sources(media SOURCES
  media/jpeg_frames.h media/jpeg_frames.cpp
)
