#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A version text read as major.minor.patch with optional pre-release identifiers
// ("v1.0.0-beta.35+7"): a leading v and build metadata are ignored, missing parts are
// 0, parts past the third are ignored.
struct ParsedVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    QStringList preRelease;

    // Nothing when the text is not a version.
    static std::optional<ParsedVersion> parse(const QString &text);
};

// Negative, zero or positive as a sorts below, equal to or above b; an invalid
// version sorts below every valid one. Only the sign carries meaning.
int compareOrvexVersions(const QString &a, const QString &b);
