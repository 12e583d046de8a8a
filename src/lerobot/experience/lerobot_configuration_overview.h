#pragma once

#include "lerobot/profile/lerobot_profile.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class LeRobotConfigTaskTone { done, running, pending };

// One task card of the configuration dashboard as it is drawn: a locked card already
// shows the lock, "未解锁" and the task to finish first.
struct LeRobotConfigTaskCard {
    QString key;
    int glyph = 0;
    QString title;
    QString number;
    QString description;
    QString statusLabel;
    QString detail;
    LeRobotConfigTaskTone tone = LeRobotConfigTaskTone::pending;
    std::optional<QString> blocker; // the title of the task to finish first

    bool operator==(const LeRobotConfigTaskCard &) const = default;
};

// What the dashboard shows: the six cards and the progress card's values.
struct LeRobotConfigurationOverview {
    QList<LeRobotConfigTaskCard> cards;
    int completedCount = 0;
    bool allDone = false;
    int nextIndex = 0;
    QString nextTitle;
    double fraction = 0.0;
};

LeRobotConfigurationOverview leRobotConfigurationOverview(const LeRobotProfile &profile, bool portsAvailable,
                                                          bool portIdentityIssue);

// The overview as the dashboard view reads it (cards as maps, tones by name).
QVariantMap leRobotConfigurationOverviewMap(const LeRobotConfigurationOverview &overview);

inline constexpr int kLeRobotLockGlyph = 0xE10B;
