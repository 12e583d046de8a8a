#pragma once

#include <optional>

// Which 4:3 part of a picture becomes a firmware's list cover. focusX and focusY (0 to
// 1) place the largest 4:3 rectangle in the room the picture leaves (0.5: centred);
// zoom (at least 1) shrinks it about its own centre.
struct WorkshopCoverSelection {
    double focusX = 0.5;
    double focusY = 0.5;
    double zoom = 1.0;

    WorkshopCoverSelection copyWith(std::optional<double> newFocusX = std::nullopt,
                                    std::optional<double> newFocusY = std::nullopt,
                                    std::optional<double> newZoom = std::nullopt) const
    {
        return WorkshopCoverSelection{newFocusX.value_or(focusX), newFocusY.value_or(focusY), newZoom.value_or(zoom)};
    }

    bool operator==(const WorkshopCoverSelection &) const = default;
};

// The crop in whole pixels of the source picture.
struct WorkshopCoverCropRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WorkshopCoverCropRect &) const = default;
};
