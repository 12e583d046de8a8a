list(APPEND APP_SOURCES
  media/jpeg_frames.h media/jpeg_frames.cpp
)
