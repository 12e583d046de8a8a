/*
 * Builds the one command that asks the car about itself and turns the text it prints into a
 * machine type, version text and system facts. The command separates its answers with @@ marks,
 * and HalvekSystemInfo::parse finds each fact by its position, so the two must change together.
 * Facts the car did not give stay unset instead of failing the whole answer.
 */
#include "halvek/halvek_identity.h"

#include <QRegularExpression>

QString halvekChassisLabel(HalvekChassis chassis)
{
    return chassis == HalvekChassis::Ackermann ? QStringLiteral("阿克曼转向") : QStringLiteral("麦克纳姆轮");
}

bool halvekChassisCanStrafe(HalvekChassis chassis)
{
    return chassis == HalvekChassis::Mecanum;
}

HalvekMachine HalvekMachine::parse(const QString &machineType)
{
    const QString type = machineType.trimmed().toUpper();
    HalvekMachine machine;
    // Mecanum is the fallback for an empty or unknown type. For example, "halvek_acker_pro" gives
    // Ackermann and Pro, while "HALVEK_PROTO" gives Mecanum and not Pro.
    machine.chassis = type.contains(QStringLiteral("ACKER")) ? HalvekChassis::Ackermann : HalvekChassis::Mecanum;
    machine.pro = type.endsWith(QStringLiteral("_PRO")) || type.contains(QStringLiteral("_PRO_"));
    return machine;
}

QString HalvekMachine::displayName() const
{
    return (pro ? QStringLiteral("Halvek Pro") : QStringLiteral("Halvek")) + QStringLiteral(" · ")
           + halvekChassisLabel(chassis);
}

namespace {

std::optional<QString> firstLine(const QStringList &parts, int index)
{
    if (index >= parts.size() || parts.at(index).isEmpty())
        return std::nullopt;
    return parts.at(index).section(QLatin1Char('\n'), 0, 0).trimmed();
}

template<typename Number>
std::optional<Number> wholeNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Number(value);
}

} // namespace

HalvekSystemInfo HalvekSystemInfo::parse(const QString &section)
{
    // A command that printed nothing leaves an empty field between its marks, so the later fields
    // keep their index.
    QStringList parts = section.split(QStringLiteral("@@"));
    for (QString &part : parts)
        part = part.trimmed();
    HalvekSystemInfo info;
    info.hostname = firstLine(parts, 0);
    // The fallback in the command yields a line such as PRETTY_NAME="Ubuntu 22.04 LTS"; dropping
    // the quotes and the prefix leaves Ubuntu 22.04 LTS.
    if (std::optional<QString> os = firstLine(parts, 1)) {
        os->remove(QLatin1Char('"'));
        const qsizetype prefix = os->indexOf(QStringLiteral("PRETTY_NAME="));
        if (prefix >= 0)
            os->remove(prefix, int(qstrlen("PRETTY_NAME=")));
        info.os = *os;
    }
    info.kernel = firstLine(parts, 2);
    info.model = firstLine(parts, 3);
    info.memoryMb = wholeNumber<int>(firstLine(parts, 4));
    if (const std::optional<qlonglong> seconds = wholeNumber<qlonglong>(firstLine(parts, 5)))
        info.uptime = std::chrono::seconds(*seconds);
    if (const std::optional<QString> addresses = firstLine(parts, 6))
        info.addresses = addresses->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return info;
}

std::optional<QString> HalvekSystemInfo::uptimeLabel() const
{
    if (!uptime)
        return std::nullopt;
    // Integer division drops the rest at each step: 93784 seconds give 1 day and 2 hours, with the
    // minutes left out, and 3599 seconds give 59 minutes.
    const qint64 total = uptime->count();
    const qint64 days = total / 86400;
    const qint64 hours = (total / 3600) % 24;
    const qint64 minutes = (total / 60) % 60;
    if (days > 0)
        return QStringLiteral("%1 天 %2 小时").arg(days).arg(hours);
    if (hours < 1)
        return QStringLiteral("%1 分钟").arg(minutes);
    return QStringLiteral("%1 小时 %2 分钟").arg(hours).arg(minutes);
}

QMap<QString, QString> parseHalvekTypeRc(const QString &text)
{
    QMap<QString, QString> values;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QStringLiteral("export ")))
            continue;
        const QString rest = line.mid(7);
        const qsizetype equals = rest.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = rest.left(equals).trimmed();
        QString value = rest.mid(equals + 1).trimmed();
        if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) {
            // The search for the closing quote starts after the opening one, and a lone quote is
            // too short to have any. Thus "a # b" # note gives a # b, while a value whose quote is
            // never closed stays as written.
            const qsizetype closing = value.size() >= 2 ? value.indexOf(value.at(0), 1) : -1;
            if (closing > 0)
                value = value.mid(1, closing - 1);
        } else if (value.contains(QLatin1Char('#'))) {
            value = value.left(value.indexOf(QLatin1Char('#'))).trimmed();
        }
        // When a key is exported twice, the later line wins.
        if (!key.isEmpty())
            values.insert(key, value);
    }
    return values;
}

QString readableHalvekVersion(const QString &version)
{
    QStringList parts;
    // Blank parts are dropped before counting: "1.2 | b7 | May" gives 1.2（May）, but "1.2 || May"
    // has two parts left and gives 1.2.
    for (const QString &part : version.split(QLatin1Char('|'))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    if (parts.isEmpty())
        return version;
    if (parts.size() < 3)
        return parts.first();
    return parts.at(0) + QStringLiteral("（") + parts.at(2) + QStringLiteral("）");
}

QString halvekIdentityCommand(const QString &homeFolder)
{
    // The semicolons let the rest run when a step fails, such as a missing type file. tr removes
    // the NUL byte that ends the device-tree model, and the echo after it ends the line. The awk
    // program needs single quotes, so this command must not be passed through halvekShellCommand.
    return QStringLiteral("cat ") + homeFolder
           + QStringLiteral("/ros2_ws/.typerc; echo @@SYS; hostname; echo @@; lsb_release -ds 2>/dev/null || head -1 "
                            "/etc/os-release; echo @@; uname -r; echo @@; cat /proc/device-tree/model 2>/dev/null | tr -d "
                            "\"\\0\"; echo; echo @@; free -m | awk 'NR==2{print $2}'; echo @@; cut -d. -f1 /proc/uptime; "
                            "echo @@; hostname -I 2>/dev/null");
}
