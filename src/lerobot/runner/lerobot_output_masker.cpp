#include "lerobot/runner/lerobot_output_masker.h"

#include "lerobot/runner/lerobot_text_search.h"

#include <QRegularExpression>
#include <QVarLengthArray>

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

bool containsText(QStringView text, QStringView needle) { return leRobotTextContainsAny(text, {&needle, 1}); }

const QStringView kNoiseStart = u"objc[";
const QStringView kTokenStart = u"hf_";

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
    if (!containsText(chunk, kNoiseStart))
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
    // What either step acts on: the noise line's start, a token's start, a secret.
    needles_ << kNoiseStart.toString() << kTokenStart.toString() << secrets_;
}

QString LeRobotOutputMasker::mask(QString text) const
{
    for (const QString &secret : secrets_)
        if (containsText(text, secret))
            text.replace(secret, kBullets);
    if (containsText(text, kTokenStart))
        text.replace(tokenShape(), QStringLiteral("hf_") + kBullets);
    return text;
}

bool LeRobotOutputMasker::leavesAsIs(QStringView chunk) const
{
    if (holding())
        return false;
    const QVarLengthArray<QStringView, 8> needles(needles_.cbegin(), needles_.cend());
    return !leRobotTextContainsAny(chunk, needles) && leavesNeedleFreeAsIs(chunk);
}

bool LeRobotOutputMasker::leavesNeedleFreeAsIs(QStringView chunk) const
{
    return !holding() && safeEnd(chunk) == chunk.size();
}

std::optional<QList<QByteArray>> LeRobotOutputMasker::utf8Needles() const
{
    QList<QByteArray> needles;
    for (const QString &needle : needles_) {
        // Undecodable bytes are read as U+FFFD: such a secret can show without its bytes.
        if (needle.contains(QChar::ReplacementCharacter))
            return std::nullopt;
        needles.append(needle.toUtf8());
    }
    return needles;
}

qsizetype LeRobotOutputMasker::safeEnd(QStringView text) const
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
