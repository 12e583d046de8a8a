#pragma once

#include "lerobot/profile/lerobot_enum_table.h"

// The dataset's video codec. `automatic` is the member named "auto" (a C++ keyword).
enum class LeRobotVideoCodec {
    libsvtav1,
    automatic,
    h264,
    hevc,
    h264Videotoolbox,
    h264Nvenc,
    h264Vaapi,
    h264Qsv,
};

inline constexpr std::array kLeRobotVideoCodecs{
    LeRobotVideoCodec::libsvtav1, LeRobotVideoCodec::automatic,        LeRobotVideoCodec::h264,
    LeRobotVideoCodec::hevc,      LeRobotVideoCodec::h264Videotoolbox, LeRobotVideoCodec::h264Nvenc,
    LeRobotVideoCodec::h264Vaapi, LeRobotVideoCodec::h264Qsv,
};

const LeRobotEnumTable<LeRobotVideoCodec, 8> &leRobotEnumTableOf(LeRobotVideoCodec);
