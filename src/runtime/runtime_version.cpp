#include "runtime/runtime_version.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace {

using VersionParts = std::array<QString, 3>;

std::optional<VersionParts> parseVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^v?(\d+)\.(\d+)\.(\d+)(?:[-+].*)?$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    VersionParts parts;
    for (int i = 0; i < 3; ++i) {
        QString digits = match.captured(i + 1);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        parts[std::size_t(i)] = digits;
    }
    return parts;
}

// Decimal numbers of any length, without leading zeros.
int compareNumbers(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

int compareRuntimeVersions(const QString &a, const QString &b)
{
    const QString left = a.trimmed();
    const QString right = b.trimmed();
    const auto leftParts = parseVersion(left);
    const auto rightParts = parseVersion(right);
    if (!leftParts || !rightParts)
        return left == right ? 0 : -1;
    for (std::size_t i = 0; i < 3; ++i) {
        if (const int order = compareNumbers((*leftParts)[i], (*rightParts)[i]); order != 0)
            return order;
    }
    return 0;
}

bool isSupportedLeRobotRuntimeVersion(const QString &version)
{
    return compareRuntimeVersions(version, minimumLeRobotRuntimeVersion) >= 0;
}
