#include "lerobot/runner/lerobot_output_masker.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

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

using EightChars = char16_t __attribute__((vector_size(16)));
using SixteenChars = char16_t __attribute__((vector_size(32)));

// Whether text holds any of the needles (three characters or more each), checking a
// vector's worth of positions a step for each needle's first three characters (GCC and
// Clang), all needles in one pass. A search for one character stops at every common
// letter of a training log, and that was a third of the time spent reading one.
template <typename Step>
[[gnu::always_inline]] inline bool containsAnyInSteps(QStringView text, std::span<const QStringView> needles)
{
    using Mask = decltype(Step{} == Step{});
    constexpr qsizetype kChars = sizeof(Step) / sizeof(char16_t);
    const char16_t *const chars = text.utf16();
    const qsizetype size = text.size();
    const auto matchesAt = [&](qsizetype at) {
        return std::any_of(needles.begin(), needles.end(), [&](QStringView needle) {
            return at + needle.size() <= size && text.sliced(at, needle.size()) == needle;
        });
    };
    // Each needle's first three characters in every lane, made once.
    QVarLengthArray<std::array<Step, 3>, 8> starters;
    for (const QStringView needle : needles) {
        std::array<Step, 3> starter;
        for (std::size_t i = 0; i < 3; ++i)
            for (qsizetype lane = 0; lane < kChars; ++lane)
                starter[i][lane] = needle[qsizetype(i)].unicode();
        starters.append(starter);
    }
    qsizetype at = 0;
    for (; at + kChars + 2 <= size; at += kChars) {
        // No lambda for the vector work: it would not share the caller's processor target.
        Step step[3];
        std::memcpy(step, chars + at, sizeof(Step));
        std::memcpy(step + 1, chars + at + 1, sizeof(Step));
        std::memcpy(step + 2, chars + at + 2, sizeof(Step));
        Mask starts{};
        for (const std::array<Step, 3> &starter : starters)
            starts |= (step[0] == starter[0]) & (step[1] == starter[1]) & (step[2] == starter[2]);
        quint64 lanes[sizeof(Step) / sizeof(quint64)];
        std::memcpy(lanes, &starts, sizeof lanes);
        quint64 any = 0;
        for (const quint64 lane : lanes)
            any |= lane;
        if (any == 0)
            continue;
        for (qsizetype lane = 0; lane < kChars; ++lane)
            if (starts[lane] != 0 && matchesAt(at + lane))
                return true;
    }
    for (; at < size; ++at)
        if (matchesAt(at))
            return true;
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] bool containsAnyAvx2(QStringView text, std::span<const QStringView> needles)
{
    return containsAnyInSteps<SixteenChars>(text, needles);
}
#endif

// Whether text holds any of the needles. The vector search checks needles of three
// characters or more several times faster than Qt's own (a skip-table search, one
// needle at a time) on a training log.
bool containsAnyText(QStringView text, std::span<const QStringView> needles)
{
    QVarLengthArray<QStringView, 8> longNeedles;
    for (const QStringView needle : needles) {
        if (needle.size() >= 3)
            longNeedles.append(needle);
        else if (text.contains(needle))
            return true;
    }
    if (longNeedles.isEmpty())
        return false;
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return containsAnyAvx2(text, longNeedles);
#endif
    return containsAnyInSteps<EightChars>(text, longNeedles);
}

bool containsText(QStringView text, QStringView needle) { return containsAnyText(text, {&needle, 1}); }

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
    // What either step would act on: the noise line's start, a token's start, a secret.
    QVarLengthArray<QStringView, 8> needles{kNoiseStart, kTokenStart};
    for (const QString &secret : secrets_)
        needles.append(secret);
    return !containsAnyText(chunk, needles) && safeEnd(chunk) == chunk.size();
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
