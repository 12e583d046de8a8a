#pragma once

#include <QtGlobal>

// What the server answers to a like or its withdrawal.
struct WorkshopLikeState {
    bool likedByMe = false;
    qint64 likes = 0;

    bool operator==(const WorkshopLikeState &) const = default;
};
