/*
 * Holds the single table that ties each codec value to its three strings, for example h264Nvenc to
 * "h264Nvenc", "h264_nvenc" and "H.264 NVENC".
 */
#include "lerobot/profile/lerobot_video_codec.h"

// The unnamed argument only selects the overload by its type, so every codec value returns the
// same table.
const LeRobotEnumTable<LeRobotVideoCodec, 8> &leRobotEnumTableOf(LeRobotVideoCodec)
{
    static constexpr LeRobotEnumTable<LeRobotVideoCodec, 8> table{{
        {LeRobotVideoCodec::libsvtav1, "libsvtav1", "libsvtav1", "SVT-AV1"},
        {LeRobotVideoCodec::automatic, "auto", "auto", "自动"},
        {LeRobotVideoCodec::h264, "h264", "h264", "H.264"},
        {LeRobotVideoCodec::hevc, "hevc", "hevc", "HEVC"},
        {LeRobotVideoCodec::h264Videotoolbox, "h264Videotoolbox", "h264_videotoolbox", "H.264 VideoToolbox"},
        {LeRobotVideoCodec::h264Nvenc, "h264Nvenc", "h264_nvenc", "H.264 NVENC"},
        {LeRobotVideoCodec::h264Vaapi, "h264Vaapi", "h264_vaapi", "H.264 VAAPI"},
        {LeRobotVideoCodec::h264Qsv, "h264Qsv", "h264_qsv", "H.264 QSV"},
    }};
    return table;
}
