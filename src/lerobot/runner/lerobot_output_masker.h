#pragma once

#include "lerobot/paths/lerobot_environment.h"

#include <QString>
#include <QStringList>

#include <optional>

// Cleans one output stream of a task before anyone sees it: drops the macOS runtime's
// duplicate-AVFoundation-class warning and hides secrets. Secrets are the values of the
// task's own secret-named variables and anything shaped like a Hugging Face token.
// A tail that could still become a secret with the next chunk is held back until that
// chunk, flush() or the end, so a secret split over two reads never leaks in halves.
class LeRobotOutputMasker {
public:
    explicit LeRobotOutputMasker(const LeRobotEnvironment &taskEnvironment);

    // What can be shown of the text read so far; may be "" while a tail is held.
    QString push(const QString &chunk);
    // Releases the held tail, masked as far as it is known.
    QString flush();
    bool holding() const { return !held_.isEmpty(); }
    // Whether the noise filter and push(chunk) would both hand the chunk back as it is,
    // holding nothing: then the caller may show its own copy and skip both.
    bool leavesAsIs(QStringView chunk) const;
    // The same for a chunk known to hold none of the needles below: only what is held
    // and the chunk's end (the start of a secret or a token) are looked at.
    bool leavesNeedleFreeAsIs(QStringView chunk) const;
    // What leavesAsIs looks for (the noise line's start, a token's start, the secrets)
    // as UTF-8, for a search of the bytes before they are decoded: bytes that started
    // between characters and hold none of them decode to text that holds none either.
    // None when a secret holds U+FFFD, which undecodable bytes also turn into.
    std::optional<QList<QByteArray>> utf8Needles() const;

    // The secret values of an environment: names with TOKEN, PASSWORD or SECRET, API_KEY
    // and names ending in _API_KEY or _ACCESS_KEY; blank values are no secret.
    static QStringList secretValues(const LeRobotEnvironment &environment);

private:
    QString mask(QString text) const;
    qsizetype safeEnd(QStringView text) const;

    QStringList secrets_;
    // What leavesAsIs looks for.
    QStringList needles_;
    QString held_;
};

// The chunk without the macOS duplicate-class warning lines of libavdevice; "" when
// nothing else was in it.
QString filterLeRobotRuntimeNoise(const QString &chunk);
