/*
 * Reads version texts into numbers and pre-release identifiers and orders them by precedence. The
 * comparison parses both texts first, so a malformed one is settled before fields are looked at.
 * Numbers then decide from major to patch, and pre-release identifiers count only when all three
 * are equal.
 */
#include "updates/parsed_version.h"

namespace {

std::optional<qint64> nonNegativeInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Empty text fails the conversion too, which is how "1..2" is rejected.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

template<typename T>
int signOf(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareIdentifiers(const QString &a, const QString &b)
{
    // Two numbers compare by value: 9 sorts below 35, although as text "35" would come first.
    bool aNumeric = false;
    bool bNumeric = false;
    const qint64 aValue = a.toLongLong(&aNumeric, 10);
    const qint64 bValue = b.toLongLong(&bNumeric, 10);
    if (aNumeric && bNumeric)
        return signOf(aValue, bValue);
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1; // a numeric identifier sorts lower
    return signOf(a.compare(b, Qt::CaseSensitive), 0);
}

} // namespace

std::optional<ParsedVersion> ParsedVersion::parse(const QString &text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    // Cut before the hyphen is looked for, so a hyphen inside build metadata ("1.0.0+a-b") starts
    // no pre-release.
    const qsizetype plus = rest.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        rest.truncate(plus);

    QString core = rest;
    QString preRelease;
    const qsizetype hyphen = rest.indexOf(QLatin1Char('-'));
    if (hyphen >= 0) {
        core = rest.left(hyphen);
        preRelease = rest.mid(hyphen + 1);
    }

    const QStringList parts = core.split(QLatin1Char('.'));
    ParsedVersion version;
    qint64 *fields[] = {&version.major, &version.minor, &version.patch};
    // "1.2" leaves patch at 0; in "1.2.3.x" the fourth part is not even checked.
    for (qsizetype i = 0; i < std::min<qsizetype>(parts.size(), 3); ++i) {
        const auto value = nonNegativeInteger(parts.at(i));
        if (!value)
            return std::nullopt;
        *fields[i] = *value;
    }
    if (!preRelease.isEmpty()) {
        version.preRelease = preRelease.split(QLatin1Char('.'));
        for (const QString &identifier : version.preRelease) {
            if (identifier.isEmpty())
                return std::nullopt;
        }
    }
    return version;
}

int compareOrvexVersions(const QString &a, const QString &b)
{
    const auto left = ParsedVersion::parse(a);
    const auto right = ParsedVersion::parse(b);
    // Gives 0 when both are invalid, 1 when only the left one is valid and -1 when only the right
    // one is.
    if (!left || !right)
        return (left ? 1 : 0) - (right ? 1 : 0);
    if (const int c = signOf(left->major, right->major))
        return c;
    if (const int c = signOf(left->minor, right->minor))
        return c;
    if (const int c = signOf(left->patch, right->patch))
        return c;
    const bool leftPre = !left->preRelease.isEmpty();
    const bool rightPre = !right->preRelease.isEmpty();
    if (leftPre && rightPre) {
        const qsizetype shared = std::min(left->preRelease.size(), right->preRelease.size());
        for (qsizetype i = 0; i < shared; ++i) {
            if (const int c = compareIdentifiers(left->preRelease.at(i), right->preRelease.at(i)))
                return c;
        }
        // All shared identifiers are equal, so the shorter list sorts lower: "beta" before
        // "beta.1".
        return signOf(left->preRelease.size(), right->preRelease.size());
    }
    // A release counts 1 and a pre-release 0: "1.0.0-beta" against "1.0.0" is signOf(0, 1), so -1;
    // two releases give 0.
    return signOf(leftPre ? 0 : 1, rightPre ? 0 : 1);
}
