#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// How a command moves the follower: following the leader moved by hand, or by itself.
enum class LeRobotMotionSafetyMode { guided, autonomous };

// One statement the user reads before confirming.
struct LeRobotSafetyCheckItem {
    int glyph = 0;
    QString title;
    QString detail;

    bool operator==(const LeRobotSafetyCheckItem &) const = default;
};

// The confirmation every command that moves an arm, writes servo ids or calibrates asks
// for first; the barrier never dismisses it.
struct LeRobotSafetyDialog {
    QString title;
    QString message;
    QList<LeRobotSafetyCheckItem> items;
    QString confirmKey;
    QString confirmLabel;
    bool destructive = false;
    // The preparation of an asset OrvexDeck manages (the SmolVLA base model): its own
    // look, the first item as the note on how it is managed, and "暂不准备" to decline.
    bool managedAsset = false;

    // title, message, items (glyph, title, detail), confirmKey, confirmLabel, destructive,
    // managedAsset.
    QVariantMap toMap() const;

    bool operator==(const LeRobotSafetyDialog &) const = default;
};

// "主臂" for the leader, "从臂" for the follower.
QString leRobotArmName(bool leader);

// Rewriting the six servo ids of one arm.
LeRobotSafetyDialog leRobotMotorSetupSafetyDialog(bool leader);
// Calibrating one arm: its torque goes off and the user moves it by hand.
LeRobotSafetyDialog leRobotCalibrationSafetyDialog(bool leader);
// A command that moves the follower; action names it ("开始遥操作").
LeRobotSafetyDialog leRobotMotionSafetyDialog(const QString &action,
                                              LeRobotMotionSafetyMode mode = LeRobotMotionSafetyMode::guided);
