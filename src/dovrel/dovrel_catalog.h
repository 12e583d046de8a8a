#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The humanoid's built-in functions. The robot knows them by number (the member's
// position plus 1, sent with "LoadFunc"): never renumber them.
enum class DovrelFunction {
    remoteControl,
    kickBall,
    gestureControl,
    visualPatrol,
    colorTrack,
    faceDetect,
    apriltagDetect,
    transport,
    labAdjust,
    hurdles,
    stairway,
    colorClassify,
};

inline constexpr int kDovrelFunctionCount = 12;

int dovrelFunctionId(DovrelFunction function);
QString dovrelFunctionLabel(DovrelFunction function);
// The member's name ("colorTrack"), how the panels' tables name a function.
QString dovrelFunctionName(DovrelFunction function);
std::optional<DovrelFunction> dovrelFunctionNamed(const QString &name);

enum class DovrelActionCategory { move, posture, perform, combat };

// One stored action group of the robot: the name "RunAction" sends and its Chinese label.
struct DovrelAction {
    QString name;
    QString label;
    DovrelActionCategory category;
};

// The action groups the panels offer, each category's in the order shown.
const QList<DovrelAction> &dovrelActions();
// One category's action groups as the panels list them, in order: [{name, label}].
QVariantList dovrelActionRows(DovrelActionCategory category);
