# Camera streams: splitting an MJPEG stream into frames, reading a stream over HTTP and
# showing it in Qt Quick.
orvex_add_area(media USES network)
orvex_area_sources(media SOURCES
  media/jpeg_frames.h media/jpeg_frames.cpp
  media/newest_jpeg_decoder.h media/newest_jpeg_decoder.cpp
  media/frame_texture_node.h media/frame_texture_node.cpp
  media/mjpeg_stream_reader.h media/mjpeg_stream_reader.cpp
  media/mjpeg_stream_view.h media/mjpeg_stream_view.cpp
)
