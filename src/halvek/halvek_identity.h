#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the car says about itself: its type file (~/ros2_ws/.typerc, shell export lines)
// and a few system facts, read in one SSH command.

enum class HalvekChassis { Mecanum, Ackermann };

QString halvekChassisLabel(HalvekChassis chassis);
bool halvekChassisCanStrafe(HalvekChassis chassis);

struct HalvekMachine {
    HalvekChassis chassis = HalvekChassis::Mecanum;
    bool pro = false;

    // "ACKER" anywhere (any case) means Ackermann steering; "_PRO" at the end or
    // "_PRO_" inside means the Pro model.
    static HalvekMachine parse(const QString &machineType);
    QString displayName() const;
    bool operator==(const HalvekMachine &) const = default;
};

struct HalvekSystemInfo {
    std::optional<QString> hostname;
    std::optional<QString> os;
    std::optional<QString> kernel;
    std::optional<QString> model;
    std::optional<int> memoryMb;
    std::optional<std::chrono::seconds> uptime;
    QStringList addresses;

    // The part after "@@SYS": fields separated by "@@", each field's first line.
    static HalvekSystemInfo parse(const QString &section);
    // "d 天 h 小时", "h 小时 m 分钟" or "m 分钟"; nothing without an uptime.
    std::optional<QString> uptimeLabel() const;
    bool operator==(const HalvekSystemInfo &) const = default;
};

// The export lines of a shell file as key → value; quoted values lose their quotes and
// whatever follows the closing one, unquoted values lose a trailing comment.
QMap<QString, QString> parseHalvekTypeRc(const QString &text);

// "name | build | date" reads "name（date）"; fewer parts read as the first one.
QString readableHalvekVersion(const QString &version);

// The one command that reads the type file under home and the system facts.
QString halvekIdentityCommand(const QString &homeFolder);
