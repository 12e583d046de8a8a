#pragma once

#include <QList>

// One frame of an action group as the robot's file holds it: the move's time in
// milliseconds and the six pulses in the order servo 1, 2, 3, 4, 5, 10 (the gripper).
struct BrevianActionRow {
    static constexpr int kServoCount = 6;

    int time = 0;
    QList<int> servos;

    bool operator==(const BrevianActionRow &) const = default;
};
