#include "lerobot/runner/lerobot_output_masker.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kBullets = QStringLiteral("••••••");

// How far before the end a token that is still being written is looked for; real
// tokens are far shorter.
constexpr qsizetype kNearEnd = 1024;

const QRegularExpression &tokenShape()
{
    static const QRegularExpression shape(QStringLiteral("hf_[A-Za-z0-9_\\-]{20,}"));
    return shape;
}

// A run at the end that may still grow into a token: "h", "hf", "hf_…".
const QRegularExpression &tokenStartAtEnd()
{
    static const QRegularExpression start(QStringLiteral("h(?:f(?:_[A-Za-z0-9_\\-]*)?)?$"));
    return start;
}

// Whether text holds needle, looking for its last character first: a character search
// runs a block at a time, far faster than a search for the whole text over megabytes of
// log where the character is rare.
bool containsByLastCharacter(QStringView text, QStringView needle)
{
    const qsizetype last = needle.size() - 1;
    for (qsizetype at = text.indexOf(needle[last], last); at >= 0; at = text.indexOf(needle[last], at + 1))
        if (text.sliced(at - last, last) == needle.first(last))
            return true;
    return false;
}

bool isSecretName(const QString &name)
{
    const QString upper = name.trimmed().toUpper();
    return upper.contains(QStringLiteral("TOKEN")) || upper.contains(QStringLiteral("PASSWORD"))
           || upper.contains(QStringLiteral("SECRET")) || upper == QStringLiteral("API_KEY")
           || upper.endsWith(QStringLiteral("_API_KEY")) || upper.endsWith(QStringLiteral("_ACCESS_KEY"));
}

} // namespace

QString filterLeRobotRuntimeNoise(const QString &chunk)
{
    if (!containsByLastCharacter(chunk, u"objc["))
        return chunk;
    static const QRegularExpression warning(QStringLiteral("^objc\\[\\d+\\]: Class AVF"));
    QStringList lines = chunk.split(u'\n');
    const bool endsWithBreak = chunk.endsWith(u'\n');
    if (endsWithBreak)
        lines.removeLast();
    lines.removeIf([](const QString &line) {
        return warning.match(line).hasMatch() && line.contains(QStringLiteral("Receiver is implemented in both"))
               && line.contains(QStringLiteral("libavdevice"))
               && line.contains(QStringLiteral("One of the duplicates must be removed or renamed."));
    });
    if (lines.isEmpty())
        return QString();
    return lines.join(u'\n') + (endsWithBreak ? QStringLiteral("\n") : QString());
}

QStringList LeRobotOutputMasker::secretValues(const LeRobotEnvironment &environment)
{
    QStringList values;
    for (const auto &[name, value] : environment.entries())
        if (isSecretName(name) && !value.trimmed().isEmpty())
            values << value;
    return values;
}

LeRobotOutputMasker::LeRobotOutputMasker(const LeRobotEnvironment &taskEnvironment)
    : secrets_(secretValues(taskEnvironment))
{
}

QString LeRobotOutputMasker::mask(QString text) const
{
    for (const QString &secret : secrets_)
        if (text.contains(secret))
            text.replace(secret, kBullets);
    if (containsByLastCharacter(text, u"hf_"))
        text.replace(tokenShape(), QStringLiteral("hf_") + kBullets);
    return text;
}

qsizetype LeRobotOutputMasker::safeEnd(const QString &text) const
{
    qsizetype end = text.size();
    // The longest tail that is the start of a secret.
    for (const QString &secret : secrets_) {
        const qsizetype longest = std::min(secret.size() - 1, text.size());
        for (qsizetype length = longest; length > 0; --length)
            if (QStringView(text).right(length) == QStringView(secret).left(length)) {
                end = std::min(end, text.size() - length);
                break;
            }
    }
    const qsizetype nearEnd = std::max<qsizetype>(0, text.size() - kNearEnd);
    if (const auto match = tokenStartAtEnd().match(text, nearEnd); match.hasMatch())
        end = std::min(end, match.capturedStart());
    // A secret or token that crosses the cut is held whole.
    bool moved = true;
    while (moved) {
        moved = false;
        for (const QString &secret : secrets_) {
            for (qsizetype at = text.indexOf(secret, std::max<qsizetype>(0, end - secret.size() + 1));
                 at >= 0 && at < end; at = text.indexOf(secret, at + 1))
                if (at + secret.size() > end) {
                    end = at;
                    moved = true;
                    break;
                }
        }
        for (auto matches = tokenShape().globalMatch(text, std::max<qsizetype>(0, end - kNearEnd)); matches.hasNext();) {
            const auto match = matches.next();
            if (match.capturedStart() < end && match.capturedEnd() > end) {
                end = match.capturedStart();
                moved = true;
            }
        }
    }
    return end;
}

QString LeRobotOutputMasker::push(const QString &chunk)
{
    // Without a held tail the chunk is read as it is: an empty held_ is not null, and
    // adding the chunk to it would copy the whole chunk.
    const QString text = held_.isEmpty() ? chunk : held_ + chunk;
    const qsizetype end = safeEnd(text);
    held_ = text.mid(end);
    return mask(text.left(end));
}

QString LeRobotOutputMasker::flush()
{
    const QString rest = mask(held_);
    held_.clear();
    return rest;
}
